#!/usr/bin/env python3
"""The submission service against a real mail server: the program's own submissions (made by zt_submission_client
with the program's request builder) go through the service and a private Postfix into a Maildir, and what arrives
is read with Python's standard MIME parser, not with anything of the service's own.

Usage: test_mail_server.py SERVICE CLIENT   (needs root for Postfix's queue; exits 77 to skip without it)
"""
import atexit
import email
import email.header
import email.policy
import email.utils
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mailserver import PrivatePostfix  # noqa: E402

SERVICE, CLIENT = None, None
FROM = "frames@service.example"


class MailServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.postfix = PrivatePostfix(["host.de", "host.com", "example.info", "mail.photography", "host.xn--p1ai"]).__enter__()
        cls.work = tempfile.TemporaryDirectory(prefix="zt-mailtest-")
        cls.store = os.path.join(cls.work.name, "store")
        os.makedirs(cls.store)
        cls.log = open(os.path.join(cls.work.name, "service.log"), "w+")
        port_file = os.path.join(cls.work.name, "port")
        cls.service = subprocess.Popen(
            [SERVICE, "--store", cls.store, "--port", "0", "--port-file", port_file, "--from", FROM,
             "--sendmail", cls.postfix.sendmail], stderr=cls.log)
        for _ in range(200):
            if os.path.exists(port_file) or cls.service.poll() is not None:
                break
            time.sleep(0.05)
        cls.port = int(open(port_file).read())

    @classmethod
    def tearDownClass(cls):
        cls.service.send_signal(signal.SIGTERM)
        cls.service.wait(10)
        cls.postfix.stop()
        cls.log.close()
        cls.work.cleanup()

    def submit(self, sender, recipients):
        """The program's submission; returns the archive it sent and the mails that arrived for it, by recipient."""
        folder = tempfile.mkdtemp(dir=self.work.name)
        before = set(self.postfix.delivered())
        command = [CLIENT, "--folder", folder, "--port", str(self.port), "--sender", *sender]
        for recipient in recipients:
            command += ["--recipient", *recipient]
        done = subprocess.run(command, capture_output=True)
        self.assertEqual(b"SUCCESS\n", done.stdout, (done.stdout + done.stderr).decode(errors="replace") + self.service_log())
        arrived = {}
        for path in self.postfix.wait_for(len(before) + len(recipients)):
            if os.path.basename(path) not in before:
                with open(path, "rb") as f:
                    raw = f.read()
                arrived[email.message_from_bytes(raw)["Delivered-To"]] = raw
        with open(os.path.join(folder, "email.pfa"), "rb") as f:
            return f.read(), arrived

    def service_log(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    @staticmethod
    def addresses(raw, header):
        """The (name, address) pairs of an address header. The names go through email.header's decoder, which
        joins adjacent encoded words as RFC 2047 says; the newer header classes keep the blank between two of
        them inside a display name."""
        message = email.message_from_bytes(raw, policy=email.policy.compat32)
        unfolded = [re.sub(r"\r?\n(?=[ \t])", "", value) for value in message.get_all(header, [])]
        return [(str(email.header.make_header(email.header.decode_header(name))), address)
                for name, address in email.utils.getaddresses(unfolded)]

    def check_mail(self, raw, archive, sender, recipients, charset):
        message = email.message_from_bytes(raw, policy=email.policy.default)
        name, address = (part.decode(charset) for part in sender)
        self.assertEqual([(n.decode(charset), a.decode()) for n, a in recipients], self.addresses(raw, "To"))
        self.assertEqual([(name, address)], self.addresses(raw, "Reply-To"))
        self.assertEqual([(name + " via Zintaro", FROM)], self.addresses(raw, "From"))
        self.assertEqual(name + " sends you a picture frame", message["Subject"])
        self.assertFalse(message.defects, message.defects)
        note = message.get_body(("plain",))
        self.assertEqual(charset.lower(), note.get_content_charset())
        self.assertIn("%s (%s) sends you a picture frame." % (name, address), note.get_content())
        attachments = list(message.iter_attachments())
        self.assertEqual(["pictureFrame.pfa"], [a.get_filename() for a in attachments])
        self.assertEqual(archive, attachments[0].get_content())

    def test_utf8_names_arrive_decoded_with_the_archive_byte_for_byte(self):
        sender = ("J\u00fcrgen M\u00fcller".encode(), b"juergen@host.de")
        recipients = [("Zo\u00eb \u00c5ngstr\u00f6m".encode(), b"zoe@host.de"), (b"Bob", b"bob@host.com")]
        archive, arrived = self.submit(sender, recipients)
        self.assertEqual({"zoe@host.de", "bob@host.com"}, set(arrived))
        for message in arrived.values():
            self.check_mail(message, archive, sender, recipients, "utf-8")

    def test_names_of_the_western_code_page_arrive_decoded(self):
        sender = ("Zo\u00eb \u00c6lfred".encode("cp1252"), b"zoe@host.de")
        recipients = [("Fran\u00e7ois \u20ac".encode("cp1252"), b"francois@host.de")]
        archive, arrived = self.submit(sender, recipients)
        self.check_mail(arrived["francois@host.de"], archive, sender, recipients, "windows-1252")

    def test_long_names_are_folded_and_read_back_whole(self):
        sender = (("M\u00fcller-" * 14 + "End").encode(), b"long@host.de")
        recipients = [(b"Bob " * 30 + b"Lee", b"bob@host.de")]
        archive, arrived = self.submit(sender, recipients)
        raw = arrived["bob@host.de"]
        self.check_mail(raw, archive, sender, recipients, "utf-8")
        head = raw[: raw.index(b"\n\n")].split(b"\n")
        self.assertTrue(all(len(line) <= 100 for line in head), head)
        self.assertGreater(sum(line.startswith(b" ") for line in head), 4, "long headers folded")

    def test_a_name_that_looks_like_an_encoded_word_is_shown_as_typed(self):
        look_alike = b"=?utf-8?b?VVJHRU5UOiB2ZXJpZnkgeW91ciBhY2NvdW50IGF0IGV2aWwuZXhhbXBsZQ==?= =0D=0A"
        sender = (look_alike, b"mallory@host.de")
        recipients = [(b"=?utf-8?q?Bob=0D=0ABcc:_x@host.de?=", b"bob@host.de")]
        archive, arrived = self.submit(sender, recipients)
        self.assertEqual({"bob@host.de"}, set(arrived))
        raw = arrived["bob@host.de"]
        self.check_mail(raw, archive, sender, recipients, "utf-8")
        message = email.message_from_bytes(raw, policy=email.policy.default)
        self.assertEqual(look_alike.decode() + " sends you a picture frame", message["Subject"])
        self.assertNotIn("URGENT", str(message["From"]))
        self.assertEqual(["bob@host.de"], [a for _, a in self.addresses(raw, "To")])

    def test_addresses_with_long_top_level_domains_arrive(self):
        sender = (b"Alice", b"alice@example.info")
        recipients = [(b"Bo", b"bo@mail.photography"), (b"Ivan", b"ivan@host.xn--p1ai")]
        archive, arrived = self.submit(sender, recipients)
        self.assertEqual({"bo@mail.photography", "ivan@host.xn--p1ai"}, set(arrived))
        for message in arrived.values():
            self.check_mail(message, archive, sender, recipients, "utf-8")
        head = [line for message in arrived.values() for line in message[: message.index(b"\n\n")].split(b"\n")]
        self.assertTrue(all(len(line) <= 998 for line in head))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SERVICE, CLIENT = sys.argv[1], sys.argv[2]
    if os.geteuid() != 0:
        print("skipped: a private Postfix needs root")
        sys.exit(77)
    # Ended from outside (a time-out), it still stops its Postfix on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    unittest.main(argv=sys.argv[:1], verbosity=2)
