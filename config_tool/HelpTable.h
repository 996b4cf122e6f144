// Which help text belongs to which window, and when the help line must change. Windows are plain numbers here
// (their handles), so that the rules are the same natively and in the Windows build.
#pragma once

#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw::wv {

struct HelpInformation {
    uintptr_t window;
    // The window's procedure before the help line took it over; messages continue there.
    void* oldWindowProc;
    String text;
    // The window handle in lower-case hexadecimal: the record's key in the table.
    String key;
};

class HelpTable {
public:
    HelpTable() = default;
    ~HelpTable();
    HelpTable(const HelpTable&) = delete;
    HelpTable& operator=(const HelpTable&) = delete;

    // False, with a log line, when the window already has a text: the first one stays.
    bool add(uintptr_t window, void* oldWindowProc, const String& text);
    // The window's record, or null with a warning.
    const HelpInformation* find(uintptr_t window) const;
    // The mouse moved over the record's window: true when the help line must now show its text, false when the
    // line shows it already.
    bool enter(const HelpInformation& record);

private:
    static String keyOf(uintptr_t window);

    HashTable<HelpInformation*> _table;
    // No window has the handle 0, so nothing is shown at first.
    uintptr_t _lastHelpWindow = 0;
};

} // namespace kw::wv
