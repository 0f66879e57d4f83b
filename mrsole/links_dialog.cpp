#include "mrsole/links_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "mrsole/change_link.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/link_objects.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_status.h"
#include "mrsole/registration.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_controls.h"
#include "win/user_dialog.h"
#include "win/user_message.h"

namespace mrsole {

namespace {

constexpr int kLinksDialog = 1;
constexpr int kInvalidLinkDialog = 2;
constexpr int kLinkList = 320;
constexpr int kCancelLinkButton = 304;
constexpr int kUpdateNowButton = 305;
constexpr int kChangeLinkButton = 306;
constexpr int kOpenSourceButton = 308;
constexpr UINT kRefresh = 1280;
constexpr int kMostSelected = 75;
constexpr int16_t kPasteFailedString = 10015;
constexpr int16_t kFreezeFailedString = 10022;
constexpr int16_t kDeleteFailedString = 10033;
constexpr int16_t kAutomaticString = 10039;
constexpr int16_t kManualString = 10040;
constexpr int16_t kCanceledString = 10041;
constexpr size_t kPathBytes = 250;

struct LinksDialogState {
    std::vector<int16_t> listed;   // the ids of the list's entries, in order
    bool cancelledLinks = false;   // a link was made static in this run
    char newPath[kPathBytes] = {};
    char previousPath[kPathBytes] = {};
};

LinksDialogState& Links()
{
    static LinksDialogState state;
    return state;
}

std::string LibraryString(int16_t id)
{
    char text[128] = "";
    LoadString(OleLibraryInstance(), id, text, sizeof text);
    return text;
}

// What is known of one entry while the list is built.
struct EntryFacts {
    int16_t option = 0;      // 0 automatic, 2 manual, else cancelled
    std::string document;    // the linked document's path
};

// The entry's text; false when a link's data cannot be read.
bool EntryText(int16_t id, std::string* text, EntryFacts* facts)
{
    const OleObjectRecord* record = OleRecordOf(id);
    if (record == nullptr)
        return false;
    bool frozen = record->type == kOleStatic;
    facts->option = frozen ? -1 : GetLinkUpdateOption(id);
    std::string mode = LibraryString(facts->option == 0 ? kAutomaticString
                                     : facts->option == 2 ? kManualString : kCanceledString);
    HANDLE data = GetOleObjectData(id, ObjectLinkFormat(), frozen ? 1 : 0);
    char className[500], document[500], item[500];
    if (data == 0 || !ReadLinkData(data, className, document, item, sizeof className)) {
        if (!frozen)
            return false;
        *text = "\t\t\t" + mode;
        return true;
    }
    facts->document = document;
    char readable[300] = "";
    QueryRegValue(readable, className);
    const char* name = document;
    for (const char* at = document; *at != '\0'; ++at) {
        if (*at == '\\' || *at == ':')
            name = at + 1;
    }
    *text = std::string(readable) + "\t" + name + "\t" + item + "\t" + mode;
    return true;
}

std::vector<int> SelectedEntries(HWND list)
{
    int indexes[kMostSelected] = {};
    LRESULT count = SendMessage(list, LB_GETSELITEMS, kMostSelected, reinterpret_cast<LPARAM>(indexes));
    std::vector<int> selected;
    for (LRESULT i = 0; i < count && i < kMostSelected; ++i)
        selected.push_back(indexes[i]);
    return selected;
}

std::vector<int16_t> SelectedObjects(HWND list)
{
    std::vector<int16_t> ids;
    const std::vector<int16_t>& listed = Links().listed;
    for (int index : SelectedEntries(list)) {
        if (index >= 0 && static_cast<size_t>(index) < listed.size())
            ids.push_back(listed[static_cast<size_t>(index)]);
    }
    return ids;
}

// The buttons after the entries seen: the common update mode, and Change
// Link only for links of one document that are all still links.
void ShowEntryFacts(HWND dialog, const std::vector<EntryFacts>& seen)
{
    bool allAutomatic = !seen.empty(), allManual = !seen.empty(), oneDocument = !seen.empty();
    for (const EntryFacts& facts : seen) {
        allAutomatic = allAutomatic && facts.option == 0;
        allManual = allManual && facts.option == 2;
        bool cancelled = facts.option != 0 && facts.option != 2;
        oneDocument = oneDocument && !cancelled && strcasecmp(facts.document.c_str(), seen.front().document.c_str()) == 0;
    }
    if (allAutomatic)
        CheckRadioButton(dialog, kAutomaticButton, kManualButton, kAutomaticButton);
    else if (allManual)
        CheckRadioButton(dialog, kAutomaticButton, kManualButton, kManualButton);
    EnableWindow(GetDlgItem(dialog, kChangeLinkButton), oneDocument ? TRUE : FALSE);
    HWND list = GetDlgItem(dialog, kLinkList);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0)
        return;
    for (int id : {kOpenSourceButton, kUpdateNowButton, kCancelLinkButton, kChangeLinkButton})
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (!Links().cancelledLinks)
        EndDialog(dialog, IDOK);
}

void FillLinks(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kLinkList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    int stops[3] = {50, 70, 90};
    SendMessage(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
    LinksDialogState& state = Links();
    state.listed.clear();
    std::vector<EntryFacts> seen;
    for (int16_t id : DocumentLinkedObjects()) {
        BackupLinkObject(id);
        std::string text;
        EntryFacts facts;
        if (!EntryText(id, &text, &facts)) {
            ReportOLEError(kPasteFailedString);
            break;
        }
        state.listed.push_back(id);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        seen.push_back(facts);
    }
    SendMessage(list, LB_SETSEL, TRUE, 0);
    ShowEntryFacts(dialog, seen);
}

void RefreshLinks(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kLinkList);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    const std::vector<int16_t>& listed = Links().listed;
    std::vector<EntryFacts> seen;
    for (int index : SelectedEntries(list)) {
        if (index < 0 || static_cast<size_t>(index) >= listed.size())
            continue;
        std::string text;
        EntryFacts facts;
        if (!EntryText(listed[static_cast<size_t>(index)], &text, &facts)) {
            ReportOLEError(kPasteFailedString);
            break;
        }
        SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
        SendMessage(list, LB_SETSEL, TRUE, index);
        seen.push_back(facts);
    }
    ShowEntryFacts(dialog, seen);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void PostRefresh(HWND dialog)
{
    PostMessage(dialog, kRefresh, 0, 0);
}

RECT ObjectWindowRect(int16_t id)
{
    ServiceCaller services = OleServices();
    LongRect bounds{};
    RECT rect{};
    services.GetObjectLongRect(&bounds, id);
    services.LongRectToRect(&bounds, &rect);
    return rect;
}

// The outcome of an update or an activation, the launch failure told.
void ReportOutcome(int16_t id, LPOLEOBJECT object, OLESTATUS status)
{
    status = AwaitOleStatus(object, status);
    if (status == OLE_OK)
        return;
    if (status == OLE_ERROR_LAUNCH || OleQueryReleaseError(object) == OLE_ERROR_LAUNCH)
        ReportLaunchFailure(id);
    else
        CheckOLEStatus(static_cast<int16_t>(status));
}

void UpdateNow(HWND dialog)
{
    for (int16_t id : SelectedObjects(GetDlgItem(dialog, kLinkList))) {
        const OleObjectRecord* record = OleRecordOf(id);
        LPOLEOBJECT object = CurrentOleObject(id);
        if (record == nullptr || object == nullptr || record->type != kOleLinked)
            continue;
        ReportOutcome(id, object, OleUpdate(object));
    }
    PostRefresh(dialog);
}

void OpenSource(HWND dialog)
{
    for (int16_t id : SelectedObjects(GetDlgItem(dialog, kLinkList))) {
        const OleObjectRecord* record = OleRecordOf(id);
        LPOLEOBJECT object = CurrentOleObject(id);
        if (record == nullptr || object == nullptr || record->type == kOleStatic)
            continue;
        RECT rect = ObjectWindowRect(id);
        ReportOutcome(id, object, OleActivate(object, 0, TRUE, TRUE, 0, &rect));
    }
    EndDialog(dialog, IDOK);
}

void CancelLinks(HWND dialog)
{
    for (int16_t id : SelectedObjects(GetDlgItem(dialog, kLinkList))) {
        OleObjectRecord* record = OleRecordOf(id);
        LPOLEOBJECT object = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
        if (object == nullptr || record->type != kOleLinked)
            continue;
        char name[16] = "";
        NextObjectName(name);
        LPOLEOBJECT frozen = nullptr;
        OLESTATUS status = OleObjectConvert(object, "Static", OleClient(), ClientState().clientDocument, name, &frozen);
        status = AwaitOleStatus(frozen, status);
        if (status != OLE_OK || frozen == nullptr) {
            ReportOLEError(kFreezeFailedString);
            continue;
        }
        uint32_t key = record->currentObject;
        status = OleDelete(object);
        if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE)
            ReportOLEError(kDeleteFailedString);
        else
            AwaitOleStatus(object, status);
        ForgetOleObject(key);
        if ((record = OleRecordOf(id)) == nullptr)
            continue;
        record->currentObject = KeyOfOleObject(frozen);
        record->type = kOleStatic;
        Links().cancelledLinks = true;
    }
    PostRefresh(dialog);
}

void ChangeLinks(HWND dialog)
{
    LinksDialogState& state = Links();
    state.newPath[0] = '\0';
    for (int16_t id : SelectedObjects(GetDlgItem(dialog, kLinkList))) {
        HANDLE data = GetOleObjectData(id, ObjectLinkFormat(), 0);
        if (data == 0)
            continue;
        HANDLE changed = 0;
        if (state.newPath[0] != '\0') {
            changed = ReplaceLinkDocument(data, state.newPath);
        } else {
            char className[500], document[500], item[500];
            if (ReadLinkData(data, className, document, item, sizeof className))
                snprintf(state.previousPath, sizeof state.previousPath, "%s", document);
            changed = OfnGetNewLinkName(dialog, data);
        }
        if (changed == 0)
            continue;
        int16_t set = SetOleObjectData(id, ObjectLinkFormat(), changed);
        char className[500], document[500], item[500];
        if (set != 0 && state.newPath[0] == '\0' && ReadLinkData(changed, className, document, item, sizeof className))
            snprintf(state.newPath, sizeof state.newPath, "%s", document);
        GlobalFree(changed);
        if (set != 0)
            PostRefresh(dialog);
    }
    if (state.newPath[0] != '\0') {
        ChangeOtherLinkOccurrences(state.previousPath, state.newPath);
        PostRefresh(dialog);
    }
    state.newPath[0] = '\0';
    state.previousPath[0] = '\0';
}

void SetModes(HWND dialog, int16_t button)
{
    CheckRadioButton(dialog, kAutomaticButton, kManualButton, button);
    for (int16_t id : SelectedObjects(GetDlgItem(dialog, kLinkList)))
        SetLinkUpdateOption(id, button);
    PostRefresh(dialog);
}

void RestoreAll(HWND dialog)
{
    for (int16_t id : Links().listed)
        RestoreLinkObject(id);
    EndDialog(dialog, IDCANCEL);
}

} // namespace

BOOL CALLBACK FNPROPERTIES(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Links().cancelledLinks = false;
        FillLinks(dialog);
        return TRUE;
    case kRefresh:
        RefreshLinks(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kAutomaticButton:
        case kManualButton:
            SetModes(dialog, static_cast<int16_t>(LOWORD(wParam)));
            return TRUE;
        case kUpdateNowButton:
            UpdateNow(dialog);
            return TRUE;
        case kOpenSourceButton:
            OpenSource(dialog);
            return TRUE;
        case kCancelLinkButton:
            CancelLinks(dialog);
            return TRUE;
        case kChangeLinkButton:
            ChangeLinks(dialog);
            return TRUE;
        case kLinkList:
            if (HIWORD(lParam) == LBN_SELCHANGE)
                PostRefresh(dialog);
            return TRUE;
        case IDOK:
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            RestoreAll(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

BOOL CALLBACK FNINVALIDLINK(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    WORD id = LOWORD(wParam);
    if (id != IDOK && id != kChangeLinkButton)
        return FALSE;
    EndDialog(dialog, id);
    return TRUE;
}

void _LinksDialog()
{
    DialogBox(OleLibraryInstance(), MAKEINTRESOURCE(kLinksDialog), OleState().mainWindow, FNPROPERTIES);
}

int16_t OfferLinkProperties()
{
    int answer = DialogBox(OleLibraryInstance(), MAKEINTRESOURCE(kInvalidLinkDialog), OleState().mainWindow,
                               FNINVALIDLINK);
    if (answer != kChangeLinkButton)
        return 0;
    _LinksDialog();
    return 1;
}

} // namespace mrsole
