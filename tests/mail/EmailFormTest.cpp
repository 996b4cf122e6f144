/*
 * Turns typed form fields into a mail request or a refusal and checks both results. An address is
 * trimmed and judged in one call; accept applies that to the sender and up to three recipients,
 * rewrites the form's own fields on the way and fills two parallel lists in the request. The eight
 * fields are the sender's name and address followed by three such pairs. The last test fixes the
 * order and the names under which these fields are stored.
 */
#include "mail/EmailForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace {

// The part after the last dot decides many rows: it needs at least two letters, so b.cd passes and
// b.c does not, and a digit as in c0m is refused. The xn-- form is the exception that may hold
// digits, in either case, but needs something after the prefix and no hyphen at the end.
TEST(EmailAddress, NeedsOneInnerAtSignAndAHostEndingInATopLevelDomain) {
    const struct {
        const char* address;
        bool valid;
        const char* trimmed;
    } cases[] = {
        {"a@b.cd", true, "a@b.cd"},
        {"a@b.c", false, "a@b.c"},
        {"ann@host.com", true, "ann@host.com"},
        {"ann@host.info", true, "ann@host.info"},
        {"alice@example.info", true, "alice@example.info"},
        {"bo@mail.photography", true, "bo@mail.photography"},
        {"x@example.email", true, "x@example.email"},
        {"ivan@host.xn--p1ai", true, "ivan@host.xn--p1ai"},
        {"ivan@host.XN--P1AI", true, "ivan@host.XN--P1AI"},
        {"ivan@host.xn--", false, "ivan@host.xn--"},
        {"ivan@host.xn--p1ai-", false, "ivan@host.xn--p1ai-"},
        {"ann@host.c0m", false, "ann@host.c0m"},
        {"ann@host.d", false, "ann@host.d"},
        {"ann@host.", false, "ann@host."},
        {"ann.lee@hostde", false, "ann.lee@hostde"},
        {"ann@.host", false, "ann@.host"},
        {"ann@host.co.uk", true, "ann@host.co.uk"},
        {"   ann@host.de  ", true, "ann@host.de"},
        {"\tann@host.de", true, "\tann@host.de"},
        {"ann@@host.de", false, "ann@@host.de"},
        {"a@nn@host.de", false, "a@nn@host.de"},
        {"@annhost.de", false, "@annhost.de"},
        {"annhost.de@", false, "annhost.de@"},
        {"annhost.de", false, "annhost.de"},
        {"an n@host.de", false, "an n@host.de"},
        {"ann,x@host.de", false, "ann,x@host.de"},
        {"ann@hostde", false, "ann@hostde"},
        {"", false, ""},
        {"      ", false, ""},
    };
    for (const auto& c : cases) {
        // The call trims its argument in place, so each row needs a String of its own that can
        // change.
        String address(c.address);
        EXPECT_EQ(c.valid, isValidEmailAddress(address)) << '"' << c.address << '"';
        // Only meaningful after the call above. Spaces at both ends go even when the address is
        // refused, so six spaces become an empty text; a leading tab stays.
        EXPECT_STREQ(c.trimmed, address.getText()) << '"' << c.address << '"';
    }
}

struct Recipient {
    std::string name, email;
};

struct FormCase {
    const char* what;
    std::vector<std::string> fields; // the eight fields as typed
    const char* refusal;             // empty when accepted
    // On a refusal this lists the recipients taken before it: when the second one lacks a name,
    // Bob is already in the request.
    std::vector<Recipient> accepted;
};

// The sender's address is judged before the name, so a form lacking both reports the address. A
// recipient without a valid address is skipped, whatever the name; one with a valid address but no
// name is refused. In "skipped in between" Bob has no address and the second pair is blank, so
// Carl, typed third, ends up at index 0.
TEST(EmailForm, RefusesInOrderAndAcceptsRecipientsWithAddresses) {
    const FormCase cases[] = {
        {"complete", {" Ann Lee ", " ann@host.de ", " Bob ", "bob@host.de", "", "", "", ""}, "",
         {{"Bob", "bob@host.de"}}},
        {"sender address first", {"", "ann@host", "", "", "", "", "", ""}, "You must include your email address", {}},
        {"sender name", {"   ", "ann@host.de", "Bob", "bob@host.de", "", "", "", ""}, "You must include your name", {}},
        {"second recipient unnamed",
         {"Ann", "ann@host.de", "Bob", "bob@host.de", "  ", "carl@host.de", "", ""},
         "You must include a name for recipient 2",
         {{"Bob", "bob@host.de"}}},
        {"named without address only", {"Ann", "ann@host.de", "Bob", "bob@host", "", "", "", ""},
         "You must include at least one recipient", {}},
        {"skipped in between",
         {"Ann", "ann@host.de", "Bob", "", "", "", "Carl, Jr.", " carl@host.de"},
         "",
         {{"Carl, Jr.", "carl@host.de"}}},
        {"three", {"Ann", "ann@host.de", "B", "b@h.de", "C", "c@h.de", "D", "d@h.de"}, "",
         {{"B", "b@h.de"}, {"C", "c@h.de"}, {"D", "d@h.de"}}},
    };
    for (const FormCase& c : cases) {
        EmailForm form;
        // Every row must supply FieldCount strings, because the vector is indexed without a bounds
        // check.
        for (int i = 0; i < EmailForm::FieldCount; ++i) {
            form.fields[i] = c.fields[static_cast<size_t>(i)].c_str();
        }
        MailRequest request;
        // Entries from an earlier use: accept has to replace them. If it merely appended,
        // "complete" would end with two recipients instead of one.
        request.recipientNames.append("from before");
        request.recipientEmails.append("before@host.de");
        String refusal;
        bool accepted = form.accept(request, refusal);
        EXPECT_EQ(*c.refusal == '\0', accepted) << c.what;
        if (!accepted) {
            EXPECT_STREQ(c.refusal, refusal.getText()) << c.what;
        }
        // The lists belong together by index, so a different length would pair names with the
        // wrong addresses.
        ASSERT_EQ(request.recipientNames.getCount(), request.recipientEmails.getCount()) << c.what;
        // After a refusal that leaves the sender's name empty the lists are not compared, and the
        // seeded entry may still be there. Once a name is stored they must match the row, refused
        // or not.
        if (accepted || request.senderName.getLength() > 0) {
            ASSERT_EQ(c.accepted.size(), static_cast<size_t>(request.recipientNames.getCount())) << c.what;
            for (size_t i = 0; i < c.accepted.size(); ++i) {
                EXPECT_EQ(c.accepted[i].name, request.recipientNames[static_cast<int>(i)].getText()) << c.what;
                EXPECT_EQ(c.accepted[i].email, request.recipientEmails[static_cast<int>(i)].getText()) << c.what;
            }
        }
    }
}

TEST(EmailForm, AcceptedFieldsAreTrimmedExceptTheNamesOfSkippedRecipients) {
    EmailForm form;
    const char* typed[] = {" Ann ", " ann@host.de", " Bob ", " bob@host", " Carl ", "carl@host.de ", "", ""};
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        form.fields[i] = typed[i];
    }
    MailRequest request;
    String refusal;
    ASSERT_TRUE(form.accept(request, refusal));
    // Bob is skipped because bob@host has no top-level domain. His address has lost its leading
    // space all the same, since the check trims before it judges, while his name keeps both
    // spaces. Carl is accepted and trimmed in both fields.
    const char* stored[] = {"Ann", "ann@host.de", " Bob ", "bob@host", "Carl", "carl@host.de", "", ""};
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        EXPECT_STREQ(stored[i], form.fields[i].getText()) << i;
    }
    EXPECT_STREQ("Ann", request.senderName.getText());
    EXPECT_STREQ("ann@host.de", request.senderEmail.getText());
}

// Goes through the steps of storing and turns each into a field and then into its value name.
// Recipients count from 0 here, whereas the refusal texts count from 1: recipientName1 belongs to
// "recipient 2".
TEST(EmailForm, RegistryValuesAreWrittenAddressBeforeName) {
    std::vector<std::string> order;
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        order.push_back(EmailForm::valueName(EmailForm::storeOrder(i)));
    }
    EXPECT_EQ((std::vector<std::string>{"senderEmail", "senderName", "recipientEmail0", "recipientName0",
                                        "recipientEmail1", "recipientName1", "recipientEmail2", "recipientName2"}),
              order);
    EXPECT_STREQ("recipientName1", EmailForm::valueName(EmailForm::recipientName(1)));
    EXPECT_STREQ("recipientEmail2", EmailForm::valueName(EmailForm::recipientEmail(2)));
}

} // namespace
} // namespace wv
} // namespace kw
