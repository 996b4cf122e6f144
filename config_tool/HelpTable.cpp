// Records live as long as the table: a window keeps its help procedure for its whole life.
#include "config_tool/HelpTable.h"

#include "foundation/Util.h"

namespace kw::wv {

HelpTable::~HelpTable() {
    for (auto it = _table.getIterator(); it.getKey() != nullptr; it.next()) {
        HelpInformation* record = nullptr;
        it.getValue(record);
        delete record;
    }
}

// Handle 0x1A2B becomes "1a2b". Both add() and find() build their keys here, so they always agree
// on the spelling.
String HelpTable::keyOf(uintptr_t window) {
    String key;
    key.format("%lx", static_cast<unsigned long>(window));
    return key;
}

// The table owns the record once it is stored; a duplicate is deleted here and the window's first
// record, with its old procedure, remains.
bool HelpTable::add(uintptr_t window, void* oldWindowProc, const String& text) {
    auto* record = new HelpInformation{window, oldWindowProc, text, keyOf(window)};
    if (_table.containsKey(&record->key)) {
        Util::printf("Couldn't add help information for window %d\n", static_cast<int>(window));
        delete record;
        return false;
    }
    _table.put(&record->key, record);
    return true;
}

const HelpInformation* HelpTable::find(uintptr_t window) const {
    String key = keyOf(window);
    HelpInformation* record = nullptr;
    if (!_table.get(&key, record)) {
        Util::printf("Warning! Couldn't find help information for HWND 0x%lx\n", static_cast<unsigned long>(window));
        return nullptr;
    }
    return record;
}

// Only the last window is remembered: moves within one window return true once, while going from A
// to B and back to A returns true each time.
bool HelpTable::enter(const HelpInformation& record) {
    if (record.window == _lastHelpWindow) {
        return false;
    }
    _lastHelpWindow = record.window;
    return true;
}

} // namespace kw::wv
