/*
 * Splits a form body into pairs one character at a time and checks the result once the body has
 * ended. Names and values pass through a FormDecoder; a value's decoded bytes then go to its slot
 * in _values or, for the archive, through a DataDecoder straight into the form. The first refusal
 * is kept in _reason, which stops all further reading. Call take() as often as needed, then
 * finish() once: it closes the last pair, and a second call after a success would see an empty
 * pair and refuse it.
 */
#include "tools/submission-service/FormReader.h"

#include "mail/Base64.h"
#include "mail/EmailForm.h"
#include "mail/SubmissionProtocol.h"
#include "mail/URL.h"
#include "tools/submission-service/MailboxAddress.h"

namespace kw {
namespace wv {

namespace {

using SubmissionProtocol::FieldNames;
const int FieldCount = sizeof FieldNames / sizeof FieldNames[0];
// The order must match FieldNames, as startValue() stores an index into that table and the checks
// read _values by these names. Data has to stay last: _values has slots for the four before it
// only.
enum Field { SenderName, SenderEmail, RecipientName, RecipientEmail, Data };
const size_t MaxRecipients = 3;
// An unknown field's name is shown in the answer up to this length.
const size_t MaxShownName = 64;
// A multiple of four, so that every block but the last is whole groups.
const size_t DataBlock = 3072;
// The form-encoded text gathered before it is decoded.
const size_t FormRun = 1024;

// Keeps empty parts: "a,,b" gives three and an empty text gives one, so a stray comma in the
// recipients yields an empty address to refuse rather than being skipped.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Control characters would let a field start new lines in the mail's headers.
bool isPlainText(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The program's own check first (which also trims the blanks it allows around an address), then the mailbox
// form the service writes.
bool isAddress(std::string& text) {
    String address(text.data(), 0, static_cast<int>(text.size()));
    bool valid = isValidEmailAddress(address);
    text.assign(address.getText(), static_cast<size_t>(address.getLength()));
    return valid && isPlainText(text) && isMailbox(text);
}

// Names are gathered up to MaxShownName + 1 bytes, so that one of 65 can be told from one of 64
// here and gets the dots.
std::string shownName(const std::string& name) {
    if (!isPlainText(name)) {
        return "(unprintable)";
    }
    return name.size() > MaxShownName ? name.substr(0, MaxShownName) + "..." : name;
}

} // namespace

void FormReader::FormDecoder::take(char c, std::string& out, size_t limit) {
    run += c;
    // At 1024 characters, a run ending in "%4" has 1022 decoded and one ending in "%" has 1023;
    // the rest starts the next run.
    if (run.size() >= FormRun) {
        // An escape's "%" among the last two characters waits for its digits.
        size_t whole = run.size() - (run.back() == '%' ? 1 : run[run.size() - 2] == '%' ? 2 : 0);
        decode(whole, out, limit);
    }
}

void FormReader::FormDecoder::finish(std::string& out, size_t limit) { decode(run.size(), out, limit); }

void FormReader::FormDecoder::decode(size_t count, std::string& out, size_t limit) {
    if (!bad && count > 0) {
        String text;
        bad = !URL::decode(String(run.data(), 0, static_cast<int>(count)), text);
        // The inner minimum keeps the subtraction from wrapping when out is already past limit.
        size_t room = limit - std::min(limit, out.size());
        out.append(text.getText(), std::min(room, static_cast<size_t>(text.getLength())));
    }
    // Dropped even when the text is bad, so that run stays bounded while the rest of the value
    // goes by.
    run.erase(0, count);
}

void FormReader::DataDecoder::take(char c, size_t maxArchive, std::string& archive) {
    // The two extra bytes allow for padding: with a bound of 10, an archive of 10 bytes takes 16
    // characters, which count as 12 and pass, while 20 characters count as 15 and are refused. The
    // exact size is checked in checkArchive().
    ++length;
    // Four characters carry three bytes: an archive over the bound is known before it is decoded.
    if (tooLong || length / 4 * 3 > maxArchive + 2) {
        if (!tooLong) {
            // Swapping with an empty string gives the memory back, where clear() may keep it.
            std::string().swap(block);
            std::string().swap(archive);
        }
        tooLong = true;
        return;
    }
    if (block.size() == DataBlock) {
        decodeBlock(false, archive);
    }
    block += c;
}

void FormReader::DataDecoder::decodeBlock(bool last, std::string& archive) {
    if (!bad) {
        String bytes;
        // Padding in a block that is not the last would end the data early, so it makes the whole
        // text bad. A full block of 3072 characters gives 2304 bytes.
        bad = (!last && block.find('=') != std::string::npos) ||
              !Base64::decode(block.data(), static_cast<int>(block.size()), bytes);
        archive.append(bytes.getText(), static_cast<size_t>(bytes.getLength()));
    }
    block.clear();
}

FormReader::FormReader(SubmissionForm& form, size_t maxArchive)
    : _form(form), _maxArchive(maxArchive), _seen{}, _inValue(false), _nameBad(false), _field(-1),
      _duplicate(false), _tooLong(false) {
    // Archive bytes and recipient names are appended later, so leftovers in the caller's form
    // would mix with the new ones.
    _form = SubmissionForm();
}

bool FormReader::take(const char* bytes, size_t count) {
    for (size_t i = 0; i < count && _reason.empty(); ++i) {
        takeCharacter(bytes[i]);
    }
    return _reason.empty();
}

void FormReader::takeCharacter(char c) {
    if (c == '&') {
        endPair();
    } else if (c == '=' && !_inValue) {
        startValue();
    } else if (!_inValue) {
        _decoder.take(c, _name, MaxShownName + 1);
    } else {
        // Later equals signs land here too and belong to the value, as in unescaped base64
        // padding. _decoded is empty again after each character, so it needs no limit; the bounds
        // are kept in takeValue().
        _decoder.take(c, _decoded, std::string::npos);
        takeValue(_decoded);
        _decoded.clear();
    }
}

void FormReader::startValue() {
    _decoder.finish(_name, MaxShownName + 1);
    // Saved before the decoder is replaced, as the value starts with a fresh one.
    _nameBad = _decoder.bad;
    _decoder = FormDecoder();
    _inValue = true;
    for (int i = 0; i < FieldCount; ++i) {
        if (_name == FieldNames[i]) {
            _field = i;
        }
    }
    // Settled before the value arrives, so that a repeated field's bytes are not added to those of
    // the first.
    _duplicate = _field >= 0 && _seen[_field];
}

void FormReader::takeValue(const std::string& bytes) {
    // The value is dropped but still runs through the decoder; endPair() names the reason once the
    // pair is over.
    if (_field < 0 || _duplicate || _nameBad) {
        return;
    }
    for (char c : bytes) {
        if (_field == Data) {
            _data.take(c, _maxArchive, _form.archive);
        } else if (_values[_field].size() < MaxFieldLength) {
            _values[_field] += c;
        } else {
            _tooLong = true;
        }
    }
}

void FormReader::endPair() {
    if (_inValue) {
        _decoder.finish(_decoded, std::string::npos);
        takeValue(_decoded);
        _decoded.clear();
    }
    bool valueBad = _inValue && _decoder.bad;
    // Malformed pairs come first, since their name may not be decoded, and _field is known to be a
    // valid index by the time _seen is set. A pair without "=" counts as malformed, so an empty
    // body, "&&" and a trailing "&" are all refused.
    if (!_inValue || _nameBad || valueBad) {
        _reason = "malformed form field";
    } else if (_field < 0) {
        _reason = "unexpected field " + shownName(_name);
    } else if (_duplicate) {
        _reason = "field " + _name + " given twice";
    } else if (_tooLong) {
        _reason = "field " + _name + " too long";
    } else {
        _seen[_field] = true;
    }
    _name.clear();
    _inValue = false;
    _nameBad = false;
    _field = -1;
    _duplicate = false;
    _tooLong = false;
    _decoder = FormDecoder();
}

std::string FormReader::finish() {
    if (_reason.empty()) {
        endPair();
    }
    if (_reason.empty()) {
        for (int i = 0; i < FieldCount && _reason.empty(); ++i) {
            if (!_seen[i]) {
                _reason = std::string("missing field ") + FieldNames[i];
            }
        }
    }
    if (_reason.empty()) {
        _reason = checkFields();
    }
    if (_reason.empty()) {
        _reason = checkArchive();
    }
    // The archive was decoded into the form as it came, so a refusal for whatever reason has to
    // release it.
    if (!_reason.empty()) {
        std::string().swap(_form.archive);
    }
    return _reason;
}

std::string FormReader::checkFields() {
    _form.senderName = trimmed(_values[SenderName]);
    if (_form.senderName.empty() || !isPlainText(_form.senderName)) {
        return "invalid sender name";
    }
    _form.senderEmail = _values[SenderEmail];
    if (!isAddress(_form.senderEmail)) {
        return "invalid sender address";
    }
    _form.recipientEmails = split(_values[RecipientEmail], ',');
    if (_form.recipientEmails.size() > MaxRecipients) {
        return "too many recipients";
    }
    for (std::string& address : _form.recipientEmails) {
        if (!isAddress(address)) {
            return "invalid recipient address";
        }
    }
    _form.recipientNameText = _values[RecipientName];
    if (!isPlainText(_form.recipientNameText)) {
        return "invalid recipient name";
    }
    std::vector<std::string> names = split(_form.recipientNameText, ',');
    // Names are matched to addresses only when the counts agree: "Ann, Bob" with two addresses
    // gives two names, but "Smith, John" with one address leaves recipientNames empty and only the
    // whole text is kept.
    if (names.size() == _form.recipientEmails.size()) {
        for (const std::string& name : names) {
            _form.recipientNames.push_back(trimmed(name));
        }
    }
    return "";
}

std::string FormReader::checkArchive() {
    if (_data.tooLong) {
        return "archive too large";
    }
    // The last block is still waiting, however full it is, because take() decodes a block only
    // when another character follows.
    _data.decodeBlock(true, _form.archive);
    if (_data.length == 0 || _data.bad) {
        return "archive is not base64";
    }
    if (_form.archive.size() > _maxArchive) {
        return "archive too large";
    }
    return "";
}

} // namespace wv
} // namespace kw
