"""A private Postfix instance for the tests and the load harness: its own configuration, queue and Maildir in a
folder of its own, no network listener at all (mail comes in through its sendmail), delivery of every recipient
of the given domains into one Maildir, and nothing sent anywhere else. Needs root, as Postfix's queue does.

    with PrivatePostfix(["host.de"]) as postfix:
        run service with --sendmail postfix.sendmail
        postfix.wait_for(2)   # the delivered mails' file names
"""
import atexit
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

MASTER_CF = """\
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
"""

MAIN_CF = """\
compatibility_level = 3.6
queue_directory = {queue}
data_directory = {data}
command_directory = /usr/sbin
daemon_directory = /usr/lib/postfix/sbin
shlib_directory = /usr/lib/postfix
meta_directory = /etc/postfix
mail_owner = postfix
setgid_group = postdrop
maillog_file_prefixes = {root}
maillog_file = {root}/maillog
myhostname = zintaro-test.localdomain
mydomain = localdomain
mydestination =
inet_interfaces = loopback-only
inet_protocols = ipv4
master_service_disable = inet
alias_maps =
alias_database =
relayhost =
smtp_dns_support_level = disabled
default_transport = error:the tests deliver nothing outside
relay_transport = error:the tests deliver nothing outside
local_transport = error:the tests deliver nothing locally
notify_classes =
virtual_mailbox_domains = {domains}
virtual_mailbox_base = {mail}
virtual_mailbox_maps = static:maildir/
virtual_uid_maps = static:{uid}
virtual_gid_maps = static:{gid}
message_size_limit = 52428800
virtual_mailbox_limit = 0
"""


class PrivatePostfix:
    def __init__(self, domains):
        self.domains = domains

    def __enter__(self):
        if os.geteuid() != 0:
            raise PermissionError("a private Postfix needs root")
        self.root = tempfile.mkdtemp(prefix="zt-postfix-")
        os.chmod(self.root, 0o755)  # the virtual delivery agent runs as nobody and must reach the Maildir
        self.config = os.path.join(self.root, "etc")
        self.queue = os.path.join(self.root, "queue")
        self.mail = os.path.join(self.root, "mail")
        data = os.path.join(self.root, "data")
        nobody = pwd.getpwnam("nobody")
        for folder in (self.config, self.queue, data, self.mail):
            os.makedirs(folder)
        shutil.chown(data, "postfix")
        os.chown(self.mail, nobody.pw_uid, nobody.pw_gid)
        with open(os.path.join(self.config, "main.cf"), "w") as f:
            f.write(MAIN_CF.format(queue=self.queue, data=data, root=self.root, mail=self.mail,
                                   domains=" ".join(self.domains), uid=nobody.pw_uid, gid=nobody.pw_gid))
        with open(os.path.join(self.config, "master.cf"), "w") as f:
            f.write(MASTER_CF)
        self.maildir = os.path.join(self.mail, "maildir", "new")
        atexit.register(self.stop)  # also when the caller ends without leaving the with block
        try:
            self._postfix("start")
        except BaseException:
            self._remove()
            raise
        return self

    def __exit__(self, *_):
        self.stop()

    # The command the submission service hands its mails to.
    @property
    def sendmail(self):
        return "/usr/sbin/sendmail -C %s -t -i" % self.config

    def delivered(self):
        return sorted(os.listdir(self.maildir)) if os.path.isdir(self.maildir) else []

    def wait_for(self, count, seconds=60, quiet=None):
        """Waits until count mails are in the Maildir (or, with quiet, until none came for that many seconds);
        returns the paths of those delivered."""
        end = time.monotonic() + seconds
        last, since = -1, time.monotonic()
        while time.monotonic() < end:
            now = self.delivered()
            if len(now) >= count:
                break
            if len(now) != last:
                last, since = len(now), time.monotonic()
            elif quiet is not None and time.monotonic() - since > quiet:
                break
            time.sleep(0.05)
        return [os.path.join(self.maildir, name) for name in self.delivered()]

    def log(self):
        try:
            with open(os.path.join(self.root, "maillog"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        if not getattr(self, "root", None):
            return
        master = self._master_pid()
        subprocess.run(["postfix", "-c", self.config, "stop"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while master and time.monotonic() < end and _alive(master):
            time.sleep(0.05)
        if master and _alive(master):
            os.killpg(os.getpgid(master), signal.SIGKILL)
        self._remove()

    def _postfix(self, command):
        done = subprocess.run(["postfix", "-c", self.config, command], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError("postfix %s: %s%s" % (command, done.stdout, done.stderr))

    def _master_pid(self):
        try:
            with open(os.path.join(self.queue, "pid", "master.pid")) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return 0

    def _remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
        self.root = None


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:  # a zombie that nobody reaps has ended too
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False
    return True
