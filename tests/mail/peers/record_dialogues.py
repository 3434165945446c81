#!/usr/bin/python3
# Records what the real peers say to the requests the mail-replies fuzz target makes, as
# its seeds: the SMTP sink (smtp_sink.py on aiosmtpd), dovecot as POP3 server and
# microsocks as SOCKS5 server. Each seed is the target's first byte (0 SMTP, 1 POP3,
# 2 SOCKS5, 3 SOCKS5 with a password) and everything the server sent, in order.
#   record_dialogues.py <corpus folder>
import hashlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nothing listens on %d" % port)


class Talk:
    """One connection: each request is sent and the whole reply read and kept."""

    def __init__(self, sock):
        self.sock = sock
        self.heard = b""

    def expect(self, done):
        data = b""
        self.sock.settimeout(30)  # dovecot delays its answer to a wrong password
        while not done(data):
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            data += chunk
        self.heard += data
        return data

    def line(self):
        return self.expect(lambda d: d.endswith(b"\r\n"))

    def smtp_reply(self):
        # the last line of a reply has a blank after its code
        return self.expect(lambda d: d.endswith(b"\r\n") and d.split(b"\r\n")[-2][3:4] == b" ")

    def multi(self):
        return self.expect(lambda d: d.startswith(b"-") or d.endswith(b"\r\n.\r\n"))

    def send(self, data):
        self.sock.sendall(data)


def smtp(port, recipients):
    t = Talk(socket.create_connection(("127.0.0.1", port)))
    t.smtp_reply()
    for command in [b"EHLO localhost", b"MAIL FROM:<a@example.com>"] + [b"RCPT TO:<%s>" % r for r in recipients]:
        t.send(command + b"\r\n")
        if not t.smtp_reply().startswith(b"2"):
            return t.heard
    t.send(b"DATA\r\n")
    t.smtp_reply()
    t.send(b"Subject: x\r\n\r\n..line\r\n..line\r\n.\r\n")
    t.smtp_reply()
    t.send(b"QUIT\r\n")
    t.smtp_reply()
    return t.heard


def pop3(port, password):
    t = Talk(socket.create_connection(("127.0.0.1", port)))
    greeting = t.line()
    stamp = greeting[greeting.find(b"<"):greeting.find(b">") + 1]
    t.send(b"APOP user " + hashlib.md5(stamp + password).hexdigest().encode() + b"\r\n")
    if not t.line().startswith(b"+"):
        t.send(b"USER user\r\n")
        t.line()
        t.send(b"PASS " + password + b"\r\n")
        if not t.line().startswith(b"+"):
            return t.heard
    for command, reply in [(b"STAT", t.line), (b"LIST", t.multi), (b"RETR 1", t.multi), (b"DELE 1", t.line),
                           (b"QUIT", t.line)]:
        t.send(command + b"\r\n")
        reply()
    return t.heard


def socks(port, target, auth):
    t = Talk(socket.create_connection(("127.0.0.1", port)))
    t.send(b"\x05\x01\x02" if auth else b"\x05\x01\x00")
    t.expect(lambda d: len(d) >= 2)
    if auth:
        t.send(b"\x01\x04user\x06secret")
        t.expect(lambda d: len(d) >= 2)
    host, tport = target
    t.send(b"\x05\x01\x00\x03" + bytes([len(host)]) + host + tport.to_bytes(2, "big"))
    reply = t.expect(lambda d: len(d) >= 10)
    if reply[1:2] == b"\x00":
        t.line()  # the SMTP greeting through the tunnel
    return t.heard


def main(out):
    work = tempfile.mkdtemp(prefix="brimvale-record-")
    processes = []
    try:
        sink = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "smtp_sink.py"), "127.0.0.1", work],
                                stdout=subprocess.PIPE, text=True)
        processes.append(sink)
        smtp_port = int(sink.stdout.readline())
        seeds = {"smtp_aiosmtpd": b"\x00" + smtp(smtp_port, [b"b@example.com", b"c@example.com"]),
                 "smtp_aiosmtpd_refused": b"\x00" + smtp(smtp_port, [b"b@example.com", b"x@reject.invalid"])}

        pop_port = free_port()
        dovecot = os.path.join(work, "dovecot")
        os.makedirs(dovecot)
        maildir = os.path.join(dovecot, "mail/user/Maildir")
        for sub in ("new", "cur", "tmp"):
            os.makedirs(os.path.join(maildir, sub))
        root = os.geteuid() == 0
        uid = 65534 if root else os.getuid()
        os.chmod(work, 0o755)
        os.chmod(dovecot, 0o755)
        for base, dirs, files in os.walk(os.path.join(dovecot, "mail")):
            os.chown(base, uid, uid)
        for n, body in enumerate([b"Subject: first\r\n\r\nfirst body\r\n.starts with a dot\r\n",
                                  b"Subject: second\r\nMime-Version: 1.0\r\n\r\nsecond\r\n"]):
            path = os.path.join(maildir, "new", "%d.seed" % n)
            with open(path, "wb") as f:
                f.write(body)
            os.chown(path, uid, uid)
        with open(os.path.join(dovecot, "passwd"), "w") as f:
            f.write("user:{PLAIN}secret:%d:%d::%s/mail/user::\n" % (uid, uid, dovecot))
        users = ("default_internal_user = dovecot\ndefault_internal_group = dovecot\ndefault_login_user = dovenull\n"
                 if root else "default_internal_user = %s\ndefault_login_user = %s\n" % ((os.environ["USER"],) * 2))
        with open(os.path.join(dovecot, "dovecot.conf"), "w") as f:
            f.write("base_dir = {d}/run\nstate_dir = {d}/state\nlog_path = {d}/dovecot.log\n"
                    "protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n"
                    "auth_mechanisms = plain apop\n{users}first_valid_uid = 1\n"
                    "mail_location = maildir:{d}/mail/%u/Maildir\npop3_uidl_format = %08Xu%08Xv\n"
                    "passdb {{\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u {d}/passwd\n}}\n"
                    "userdb {{\n  driver = passwd-file\n  args = username_format=%u {d}/passwd\n}}\n"
                    "service pop3-login {{\n  inet_listener pop3 {{\n    address = 127.0.0.1\n    port = {p}\n  }}\n"
                    "  chroot =\n}}\nservice imap-login {{\n  chroot =\n}}\nservice anvil {{\n  chroot =\n}}\n"
                    .format(d=dovecot, p=pop_port, users=users))
        processes.append(subprocess.Popen(["/usr/sbin/dovecot", "-F", "-c", os.path.join(dovecot, "dovecot.conf")]))
        wait_port(pop_port)
        seeds["pop3_dovecot_apop"] = b"\x01" + pop3(pop_port, b"secret")
        seeds["pop3_dovecot_refused"] = b"\x01" + pop3(pop_port, b"wrong")

        for auth, name in ((False, "socks_microsocks"), (True, "socks_microsocks_password")):
            port = free_port()
            argv = ["/usr/bin/microsocks", "-i", "127.0.0.1", "-p", str(port)]
            if auth:
                argv += ["-u", "user", "-P", "secret"]
            processes.append(subprocess.Popen(argv))
            wait_port(port)
            first = b"\x03" if auth else b"\x02"
            seeds[name] = first + socks(port, (b"localhost", smtp_port), auth)
            seeds[name + "_unknown_host"] = first + socks(port, (b"mail.invalid", 25), auth)

        for name, data in seeds.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
    finally:
        for p in processes:
            p.terminate()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1])
