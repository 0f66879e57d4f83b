// Fuzz entry of the printer set-up a document carries: the input is cut into
// the three records a document stores ('PSST', 'DevM', 'Page'), each led by a
// 16-bit length. With two printers in WIN.INI, the records are checked against
// them, a printer DC is made from them and a DEVMODE copied for a job; every
// block and DC is given back, and whatever stays stored reads back whole.
#pragma once

#include <cstring>

#include "core/active_document.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "fuzz/fuzz_support.h"
#include "print/printer_records.h"
#include "win/gdi.h"
#include "win/profile.h"
#include "win/global_memory.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace fuzz {

inline void InstallFuzzPrinters()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeServiceThunk();
    WriteProfileString("windows", "device", "Office Printer,RASTER,LPT1:");
    WriteProfileString("devices", "Office Printer", "RASTER,LPT1:");
    WriteProfileString("devices", "PostScript Printer", "PSCRIPT,FILE:");
}

// The next record of the input: a 16-bit length and that many bytes (cut at
// the end of the input).
inline Handle NextRecord(const uint8_t** data, size_t* size)
{
    if (*size < 2)
        return 0;
    uint16_t length = 0;
    std::memcpy(&length, *data, 2);
    *data += 2;
    *size -= 2;
    size_t take = length < *size ? length : *size;
    Handle record = NewHandle(static_cast<int32_t>(take), GMEM_MOVEABLE);
    Check(record != 0, "no record handle");
    if (take > 0)
        std::memcpy(HLock(record), *data, take);
    GlobalUnlock(static_cast<HGLOBAL>(record));
    *data += take;
    *size -= take;
    return record;
}

inline int RunPrinterRecords(const uint8_t* data, size_t size)
{
    InstallFuzzPrinters();
    // A set-up that does not fit the installed printers is reported in alerts.
    while (WinplatTestPendingDialogPresses() < 4)
        WinplatTestPressInNextDialog(IDOK);
    NoLeakedBlocks noLeaks;
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    Check(InitDocumentDefaults(kMakeNewStorage) == 0, "no new document");
    const FourCharCode types[] = {kPrinterRecordType, kDevModeRecordType, kPageRecordType};
    for (FourCharCode type : types) {
        Handle record = NextRecord(&data, &size);
        if (record != 0 && !AddDocRecord(kPrinterRecordCreator, type, record, kPrinterRecordId, nullptr))
            DisposeHandle(record);
    }
    EnsurePrinterRecords(0);
    PrinterRecord printer{};
    if (ReadPrinterRecord(&printer)) {
        Check(std::memchr(printer.port, 0, sizeof printer.port) != nullptr, "stored port not terminated");
        Check(std::memchr(printer.driver, 0, sizeof printer.driver) != nullptr, "stored driver not terminated");
        Check(std::memchr(printer.device, 0, sizeof printer.device) != nullptr, "stored device not terminated");
        if (Handle copy = CopyDevModeRecord(printer))
            DisposeHandle(copy);
    }
    PageRecord page{};
    ReadPageRecord(&page);
    UsePPDSettings();
    if (HDC dc = CreatePrinterDC(0, 2))
        DeleteDC(dc);
    if (Handle job = GetDevModeForPrinting(3))
        DisposeHandle(job);
    UpdatePrinterFromWinIni("devices");
    DisposeDocumentData(0);
    return 0;
}

} // namespace fuzz
