// The output stream: bytes written through draw hook 9 reach a memory block,
// a DOS file or a PostScript printer whole and in order; a printer gets
// blocks cut at line ends; one stream at a time; failures are contained.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/alerts.h"
#include "core/file_calls.h"
#include "print/output_stream.h"
#include "print/output_writers.h"
#include "print/print_job.h"
#include "tests/render_objects/render_fixture.h"
#include "win/testing/display.h"
#include "win/user.h"
#include "win/testing/memory.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Pattern(size_t size)
{
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

std::string Bytes(Handle h)
{
    if (!h)
        return {};
    const char* data = static_cast<const char*>(HLock(h));
    return std::string(data, static_cast<size_t>(GetHandleSize(h)));
}

// Answers each message dialog with Enter and counts them.
int gMessages = 0;
int gKeyStage = 0;
BOOL AnswerMessage()
{
    if (gKeyStage == 0) {
        ++gMessages;
        WinplatTestKey(VK_RETURN, TRUE, 0);
        gKeyStage = 1;
    } else {
        WinplatTestKey(VK_RETURN, FALSE, 0);
        gKeyStage = 0;
    }
    return TRUE;
}

class OutputStreamTest : public RenderDocument {
protected:
    void TearDown() override
    {
        CloseOutputStream();
        RenderDocument::TearDown();
    }
    static void Write(const std::string& bytes)
    {
        LiveDrawHooks()->writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    TempDir temp;
};

TEST_F(OutputStreamTest, MemoryStreamHandsBackExactlyTheBytesWritten)
{
    // Sizes around the buffer: below, one buffer, many buffers with a rest.
    for (size_t size : {size_t(0), size_t(17), size_t(8192), size_t(20000)}) {
        DrawPort* before = CurrentPort();
        ASSERT_EQ(OpenMemoryOutputStream(), 0);
        EXPECT_NE(CurrentPort(), before);
        EXPECT_EQ(LivePortProcs()->getDeviceKind(), kStreamFile);
        std::string bytes = Pattern(size);
        // Odd pieces, so that writes straddle the buffer's end.
        for (size_t at = 0; at < size; at += 999)
            Write(bytes.substr(at, 999));
        Handle block = CloseMemoryOutputStream();
        EXPECT_EQ(CurrentPort(), before);
        EXPECT_EQ(LiveDrawHooks()->writeBytes, HookNoOpWrite);
        ASSERT_NE(block, 0u) << size;
        EXPECT_EQ(GetHandleSize(block), static_cast<int32_t>(size));
        EXPECT_EQ(Bytes(block), bytes) << size;
        DisposeHandle(block);
    }
}

TEST_F(OutputStreamTest, OpeningWhileOpenChangesNothing)
{
    ASSERT_EQ(OpenMemoryOutputStream(), 0);
    DrawPort* stream = CurrentPort();
    Write("first ");
    EXPECT_EQ(OpenOutputStream(0, kStreamPrinter, 64), 0);
    EXPECT_EQ(OpenFileOutputStream(3), 0);
    EXPECT_EQ(CurrentPort(), stream);
    EXPECT_EQ(GetOutputFileHandle(), -1);
    EXPECT_EQ(OutputStreamBufferSize(), kDefaultStreamBufferSize);
    Write("second");
    Handle block = CloseMemoryOutputStream();
    EXPECT_EQ(Bytes(block), "first second");
    DisposeHandle(block);
    EXPECT_EQ(OutputStreamIsOpen(), 0);
}

TEST_F(OutputStreamTest, FileStreamWritesThroughAndLeavesTheFileOpen)
{
    std::string path = temp.file("out.eps");
    ASSERT_EQ(FSCreate(path.c_str(), 0, 0, 0, 0), 0);
    int16_t file = -1;
    ASSERT_EQ(FSOpen(path.c_str(), 0, &file), 0);
    ASSERT_EQ(OpenFileOutputStream(file), 0);
    EXPECT_EQ(GetOutputFileHandle(), file);
    std::string bytes = Pattern(30000);
    Write(bytes);
    CloseFileOutputStream();
    EXPECT_EQ(GetOutputFileHandle(), -1);
    // Still open for its owner.
    int32_t count = 4;
    EXPECT_EQ(FSWrite(file, &count, "tail"), 0);
    FSClose(file);
    EXPECT_EQ(ReadAll(path), bytes + "tail");
}

TEST_F(OutputStreamTest, FileWriteErrorIsReportedOnceAndLaterOutputDropped)
{
    std::string path = temp.file("locked.eps");
    std::ofstream(path) << "kept";
    int16_t file = -1;
    ASSERT_EQ(FSOpenReadOnly(path.c_str(), 0, &file), 0);
    ASSERT_EQ(OpenFileOutputStream(file), 0);
    gMessages = 0;
    WinplatTestSetIdleProc(AnswerMessage);
    Write(Pattern(20000)); // two flushes fail
    FlushOutput();
    WinplatTestSetIdleProc(nullptr);
    EXPECT_EQ(gMessages, 1);
    CloseFileOutputStream();
    FSClose(file);
    EXPECT_EQ(ReadAll(path), "kept");
}

TEST_F(OutputStreamTest, MemoryFailureLosesTheBlockAndReportsNone)
{
    ASSERT_EQ(OpenMemoryOutputStream(), 0);
    Write(Pattern(5000));
    // The next allocation is the block's growth at the first flush.
    WinplatFailAllocation(1, 100);
    Write(Pattern(9000));
    WinplatResetMemoryTesting();
    Write("more");
    EXPECT_EQ(CloseMemoryOutputStream(), 0u);
}

TEST_F(OutputStreamTest, CopyFileToOutputCopiesAWholeFile)
{
    std::string path = temp.file("procs.ps");
    std::string bytes = Pattern(50000);
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(OpenMemoryOutputStream(), 0);
    Write("<");
    CopyFileToOutput(path.c_str());
    CopyFileToOutput(temp.file("missing.ps").c_str());
    Write(">");
    Handle block = CloseMemoryOutputStream();
    EXPECT_EQ(Bytes(block), "<" + bytes + ">");
    DisposeHandle(block);
}

// A PostScript printer gets the bytes by PASSTHROUGH: what a flush sends
// reaches the driver's file at once; the unfinished last line waits.
class PrinterStreamTest : public OutputStreamTest {
protected:
    void SetUp() override
    {
        OutputStreamTest::SetUp();
        path = temp.file("job.ps");
        dc = CreateDC("PSCRIPT", "Test PostScript", path.c_str(), nullptr);
        ASSERT_NE(dc, 0);
        DOCINFO info{sizeof(DOCINFO), "Job", nullptr};
        ASSERT_GT(StartDoc(dc, &info), 0);
    }
    void TearDown() override
    {
        CloseOutputStream();
        if (dc) {
            EndDoc(dc);
            DeleteDC(dc);
        }
        OutputStreamTest::TearDown();
    }
    std::string Sent() const { return ReadAll(path); }
    std::string path;
    HDC dc = 0;
};

TEST_F(PrinterStreamTest, FlushSendsUpToTheLastLineEndAndKeepsTheRest)
{
    ASSERT_EQ(OpenOutputStream(dc, kStreamPrinter, 64), 0);
    EXPECT_EQ(LivePortProcs()->getDeviceKind(), kStreamPrinter);
    Write("1 2 moveto\r\n3 4 lin");
    FlushOutput();
    EXPECT_NE(Sent().find("1 2 moveto\r\n"), std::string::npos);
    EXPECT_EQ(Sent().find("3 4 lin"), std::string::npos);
    Write("eto\n");
    FlushOutput();
    EXPECT_NE(Sent().find("1 2 moveto\r\n3 4 lineto\n"), std::string::npos);
    EXPECT_EQ(PrintJobFailed(), 0);
}

TEST_F(PrinterStreamTest, ALineLongerThanTheBufferGoesOutWholeAndInOrder)
{
    ASSERT_EQ(OpenOutputStream(dc, kStreamPrinter, 40), 0);
    std::string line = Pattern(300);
    Write(line);
    // The buffer filled several times without a line end: all of it went.
    EXPECT_NE(Sent().find(line.substr(0, 38 * 7)), std::string::npos);
    Write("\n");
    CloseOutputStream();
    EXPECT_NE(Sent().find(line + "\n"), std::string::npos);
}

TEST_F(PrinterStreamTest, ARefusedBlockFailsTheJobAndLaterFlushesSendNothing)
{
    // A printer DC without a document refuses PASSTHROUGH.
    EndDoc(dc);
    ASSERT_EQ(OpenOutputStream(dc, kStreamPrinter, 64), 0);
    Write("lost\n");
    FlushOutput();
    EXPECT_EQ(PrintJobFailed(), -1);
    Write("also lost\n");
    FlushOutput();
    CloseOutputStream();
    EXPECT_EQ(Sent().find("lost"), std::string::npos);
    // The flag lasts until the next job starts.
    HDC fresh = CreateDC("RASTER", "Reset", temp.file("reset.prn").c_str(), nullptr);
    ASSERT_EQ(BeginPrintJob(fresh), 0);
    EXPECT_EQ(PrintJobFailed(), 0);
    EndPrintJob();
    DeleteDC(fresh);
}

} // namespace

namespace {

TEST_F(OutputStreamTest, WritersAddTheirSeparatorsAndEscapes)
{
    struct Case {
        void (*write)();
        const char* expected;
    };
    const Case cases[] = {
        {[] { WriteOutput("raw\x01", 4); }, "raw\x01"},
        {[] { PSWriteBytesLine("showpage", 4); }, "show\r\n"},
        {[] { PSWriteCommentBytes("EndProlog", 9); }, "%%EndProlog\r\n"},
        {[] { PSWriteString("(a\\b)\r", 6, 0); }, "(\\(a\\\\b\\)\\015) "},
        {[] { PSWriteString("\xE9\x1F~", 3, 0); }, "(\\351\\037~) "},
        {[] { PSWriteString("", 0, 0); }, "() "},
        {[] { PSWriteBytesLine("x", -1); }, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(OpenMemoryOutputStream(), 0);
        c.write();
        Handle block = CloseMemoryOutputStream();
        EXPECT_EQ(Bytes(block), c.expected);
        DisposeHandle(block);
    }
}

} // namespace
