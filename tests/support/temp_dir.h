// A fresh temporary folder for one test, removed with everything in it when the
// object goes away.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() joined with a relative name, with '/' between.
    std::string file(const std::string& name) const;

private:
    std::string path_;
};
