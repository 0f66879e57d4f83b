// A print job on a PostScript printer: the job installs the generator, so
// the printer receives the program's own PostScript, object by object, and
// the tables are as they were once the job is over.
#include <cstring>

#include "print/page_grid.h"
#include "basalt/basalt.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "print/print_job.h"
#include "print/printer_records.h"
#include "print/ps_port.h"
#include "render/document_draw_pages.h"
#include "render/object_draw_table.h"
#include "tests/postscript_port/file_text.h"
#include "tests/print/print_fixture.h"

namespace {

class PSPrintJobTest : public PrintDocumentTest {
protected:
    void SetUp() override
    {
        PrintDocumentTest::SetUp();
        MakeServiceThunk(); // the font scan keeps its lists in basalt clusters
        WriteProfileString("windows", "device", "Studio PostScript,PSCRIPT,FILE:");
        ASSERT_EQ(EnsurePrinterRecords(0), 1);
        UseLowResolution();
        PageGeometry page{};
        SetDefaultPage(&page);
        StoreActivePageGeometry(page);
        SetAppGlobalShort(33, 1);
        SetAppGlobalShort(34, 1);
        output_ = WindowsFile("file.ps");
        std::remove(output_.c_str());
    }
    void TearDown() override
    {
        std::remove(output_.c_str());
        InitBasalt(nullptr);
        FreeServiceThunk();
        PrintDocumentTest::TearDown();
    }
    std::string output_;
};

TEST_F(PSPrintJobTest, APostScriptPrinterGetsTheProgramsOwnPostScript)
{
    int16_t id = Make(kKindRectangle, 100, 100, 200, 150);
    Colours(id, kRed, kWhite);
    const PortProcTable procs = *LivePortProcs();
    const ObjectDrawTable draw = *LiveObjectDrawProcs();
    HDC dc = CreatePrinterDC(0, 1);
    ASSERT_NE(dc, static_cast<HDC>(0));
    SetAppGlobalLong(290, 1);
    SetAppGlobalShort(317, 1); // the PostScript output switch
    ASSERT_TRUE(PostScriptModeWanted());
    EXPECT_EQ(PrintPages(dc, nullptr, 1, DrawTileLayers, 0), 0);
    DeleteDC(dc);
    EXPECT_EQ(PostScriptProcsInstalled(), 0);
    EXPECT_EQ(std::memcmp(&procs, LivePortProcs(), sizeof procs), 0) << "the port procedures are back";
    EXPECT_EQ(std::memcmp(&draw, LiveObjectDrawProcs(), sizeof draw), 0);

    std::string text = FileText(output_);
    size_t header = text.find("%!PS-Adobe-3.0 EPSF-3.0\r\n");
    ASSERT_NE(header, std::string::npos) << text.substr(0, 200);
    size_t object = text.find("%%BeginObject: Rectangle\r\n", header);
    ASSERT_NE(object, std::string::npos);
    EXPECT_NE(text.find("1. 0. 0. f3\r\n", object), std::string::npos) << "the red fill";
    EXPECT_NE(text.find("100. 100. 200. 150. rp\r\ndb\r\n%%EndObject\r\n", object), std::string::npos);
    EXPECT_NE(text.find("%%Trailer\r\n", object), std::string::npos);
}

} // namespace
