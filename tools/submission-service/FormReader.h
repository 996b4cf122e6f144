// Reads a submission's form body as it arrives, in pieces of any size, into a SubmissionForm: the decisions are
// the same whether the body comes whole or a byte at a time, and no more of it is kept than the short fields and
// the archive decoded so far, so that a body of any length costs no more memory than the archive bound.
#pragma once

#include "tools/submission-service/SubmissionForm.h"

#include <string>

namespace kw {
namespace wv {

class FormReader {
public:
    // The longest name or address field: far more than the program's dialog lets in, short enough that the mail's
    // lines stay within their bound.
    static constexpr size_t MaxFieldLength = 512;

    FormReader(SubmissionForm& form, size_t maxArchive);

    // Takes the next bytes of the body. False once the body is refused whatever follows it.
    bool take(const char* bytes, size_t count);
    // After the last bytes: "" when the form is complete and valid, otherwise the reason for the FAILURE line.
    std::string finish();

private:
    // Form decoding of one name or value: "+" is a blank, "%" and two hex digits a byte.
    struct PercentDecoder {
        int pending = 0; // characters of an escape seen so far
        int high = 0;
        bool bad = false;
        // True when c completes a byte, which is then in out.
        bool take(char c, char& out);
    };
    // Base64 text decoded a block at a time; a block is decoded only once more text follows, as padding may close
    // only the last one.
    struct DataDecoder {
        std::string block;
        size_t length = 0;
        bool tooLong = false;
        bool bad = false;
        void take(char c, size_t maxArchive, std::string& archive);
        void decodeBlock(bool last, std::string& archive);
    };

    void takeCharacter(char c);
    void startValue();
    void takeValueByte(char c);
    void endPair();
    std::string checkFields();
    std::string checkArchive();

    SubmissionForm& _form;
    size_t _maxArchive;
    std::string _reason;
    bool _seen[5];
    std::string _values[4];
    DataDecoder _data;
    // The pair being read.
    std::string _name;
    bool _inValue;
    bool _nameBad;
    int _field; // index into the field names; -1 while unknown
    bool _duplicate;
    bool _tooLong;
    PercentDecoder _decoder;
};

} // namespace wv
} // namespace kw
