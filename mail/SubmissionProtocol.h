// The words the program and the submission service agree on: where a submission is posted, how its body is
// typed, the names of its form fields and the starts of the answer lines that decide it.
#pragma once

namespace kw {
namespace wv {
namespace SubmissionProtocol {

inline constexpr char Path[] = "/submitPictureFrame.php";
inline constexpr char FormType[] = "application/x-www-form-urlencoded";

inline constexpr char SenderName[] = "senderName";
inline constexpr char SenderEmail[] = "senderEmail";
inline constexpr char RecipientName[] = "recipientName";
inline constexpr char RecipientEmail[] = "recipientEmail";
inline constexpr char Data[] = "data";
// The fields in the order the program sends them.
inline constexpr const char* FieldNames[] = {SenderName, SenderEmail, RecipientName, RecipientEmail, Data};

inline constexpr char Success[] = "SUCCESS";
inline constexpr char Failure[] = "FAILURE: ";

} // namespace SubmissionProtocol
} // namespace wv
} // namespace kw
