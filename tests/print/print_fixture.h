// A document of the test's own with printers in WIN.INI: "Office Raster"
// (RASTER on LPT1:, the default, and LPT2:) and "Studio PostScript"
// (PSCRIPT on FILE:), both writing into the Windows directory. The
// document's record store starts and ends empty.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/record_store.h"
#include "print/printer_records.h"
#include "tests/render_objects/render_fixture.h"
#include "win/profile.h"

class PrintDocumentTest : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        ClearStore();
        WriteProfileString("devices", nullptr, nullptr);
        WriteProfileString("devices", "Office Raster", "RASTER,LPT1:,LPT2:");
        WriteProfileString("devices", "Studio PostScript", "PSCRIPT,FILE:");
        WriteProfileString("windows", "device", "Office Raster,RASTER,LPT1:");
        RemovePages("lpt1");
    }
    void TearDown() override
    {
        ClearStore();
        // With MARDEL_KEEP_PICTURES set the printed pages are left beside the
        // test binary for a look.
        if (std::getenv("MARDEL_KEEP_PICTURES")) {
            int pages = CountPages("lpt1");
            for (int page = 1; page <= pages; ++page)
                std::rename(PagePng("lpt1", page).c_str(), ("printed-" + std::to_string(page) + ".png").c_str());
        }
        RemovePages("lpt1");
        RenderDocument::TearDown();
    }

    static void ClearStore()
    {
        RemovePrinterRecords();
        FlushDocRecordHandles();
    }

    static std::string WindowsFile(const std::string& name)
    {
        char folder[260] = {};
        GetWindowsDirectory(folder, sizeof folder);
        return std::string(folder) + "/" + name;
    }
    static std::string PagePng(const std::string& port, int page)
    {
        return WindowsFile(port + "-" + std::to_string(page) + ".png");
    }
    static bool Exists(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f)
            std::fclose(f);
        return f != nullptr;
    }
    static int CountPages(const std::string& port)
    {
        int n = 0;
        while (Exists(PagePng(port, n + 1)))
            ++n;
        return n;
    }
    static void RemovePages(const std::string& port)
    {
        for (int page = 1; page <= 40; ++page)
            std::remove(PagePng(port, page).c_str());
    }

    // The stored printer at 75 dots per inch, to keep the pages small.
    static void UseLowResolution()
    {
        PrinterRecord p;
        ASSERT_TRUE(ReadPrinterRecord(&p));
        Handle h = CopyDevModeRecord(p);
        ASSERT_NE(h, 0u);
        auto* d = static_cast<DEVMODE*>(HLock(h));
        d->dmPrintQuality = 75;
        d->dmFields |= DM_PRINTQUALITY;
        ASSERT_TRUE(WriteDevModeRecord(d, GetHandleSize(h)));
        DisposeHandle(h);
    }
};
