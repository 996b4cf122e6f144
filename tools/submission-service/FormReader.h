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
    // Form decoding of one name or value as it comes: the text is gathered and decoded a run at a time by the
    // program's own decoder, a run never ending inside an escape.
    struct FormDecoder {
        std::string run;
        bool bad = false;
        // Gathers c; decoded bytes go to out, at most limit of them in all.
        void take(char c, std::string& out, size_t limit);
        // Decodes what is left; an escape cut short makes the text bad.
        void finish(std::string& out, size_t limit);
        void decode(size_t count, std::string& out, size_t limit);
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
    void takeValue(const std::string& bytes);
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
    FormDecoder _decoder;
    std::string _decoded;
};

} // namespace wv
} // namespace kw
