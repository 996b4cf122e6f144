// A stand-in for the user's mail program, registered as the system's mail client: Simple MAPI hands it the message
// as a real mail program would get it. It writes what it got to ZT_MAIL_RECORD (one "field: value" a line, the
// note text last), copies each attached file into the folder ZT_MAIL_ATTACHMENTS under the name it is attached
// under, and answers with the number in ZT_MAIL_ANSWER (0, success, when unset).
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* text(const char* s) { return s != nullptr ? s : "(none)"; }

void writeRecipient(std::FILE* out, const char* field, const MapiRecipDesc& recipient) {
    std::fprintf(out, "%s: %s <%s>\n", field, text(recipient.lpszName), text(recipient.lpszAddress));
}

} // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG) {
    const char* record = std::getenv("ZT_MAIL_RECORD");
    const char* folder = std::getenv("ZT_MAIL_ATTACHMENTS");
    std::FILE* out = record != nullptr ? std::fopen(record, "wb") : nullptr;
    if (out == nullptr) {
        return MAPI_E_FAILURE;
    }
    std::fprintf(out, "flags: %lu\n", flags);
    if (message->lpOriginator != nullptr) {
        writeRecipient(out, "from", *message->lpOriginator);
    }
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        writeRecipient(out, message->lpRecips[i].ulRecipClass == MAPI_TO ? "to" : "other", message->lpRecips[i]);
    }
    std::fprintf(out, "subject: %s\n", text(message->lpszSubject));
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        std::fprintf(out, "attachment: %s\n", text(file.lpszFileName));
        std::fprintf(out, "path: %s\n", text(file.lpszPathName));
        if (folder != nullptr && file.lpszPathName != nullptr && file.lpszFileName != nullptr) {
            std::string copy = std::string(folder) + "\\" + file.lpszFileName;
            std::fprintf(out, "copied: %d\n", CopyFileA(file.lpszPathName, copy.c_str(), FALSE) != 0);
        }
    }
    std::fprintf(out, "text:\n%s", text(message->lpszNoteText));
    std::fclose(out);
    const char* answer = std::getenv("ZT_MAIL_ANSWER");
    return answer != nullptr ? std::strtoul(answer, nullptr, 10) : SUCCESS_SUCCESS;
}
