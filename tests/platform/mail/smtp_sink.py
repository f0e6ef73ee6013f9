#!/usr/bin/python3
"""A mail server for the remote mail's tests, on 127.0.0.1.

It delivers what it accepts as a site's own server would: into a Maildir
(tmp/, then new/), a Received line on top and LF line ends. Every command
it answered is logged, one per line, to LOG (an AUTH line with the user
and password it was given).

    smtp_sink.py MAILDIR LOG [--tls CERT KEY] [--auth USER PASSWORD]
                 [--reject-rcpt] [--clear-auth]

--tls offers STARTTLS with the certificate; --auth takes only that user;
--clear-auth offers AUTH without encryption (a server a client must not
trust with a password). Prints "READY <port>" and serves until standard
input closes.
"""
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Sink:
    def __init__(self, maildir, log, reject_rcpt):
        self.maildir = maildir
        self.log = log
        self.reject_rcpt = reject_rcpt
        self.count = 0

    def note(self, text):
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(text + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.note("EHLO " + hostname + (" TLS" if session.ssl else ""))
        session.host_name = hostname
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        self.note("MAIL " + address + (" TLS" if session.ssl else ""))
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        self.note("RCPT " + address)
        if self.reject_rcpt:
            return "550 5.1.1 no such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        body = envelope.original_content.replace(b"\r\n", b"\n")
        head = ("Received: from %s by sink; %s\n" % (session.host_name, time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime()))).encode()
        name = "%d.%d_%d.sink" % (time.time(), os.getpid(), self.count)
        tmp = os.path.join(self.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(head + body)
        os.rename(tmp, os.path.join(self.maildir, "new", name))
        self.note("DATA %d" % len(envelope.original_content))
        return "250 OK delivered"


def main():
    args = sys.argv[1:]
    maildir, log = args[0], args[1]
    for sub in ("tmp", "new", "cur"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    tls = None
    user = password = None
    if "--tls" in args:
        i = args.index("--tls")
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args[i + 1], args[i + 2])
    if "--auth" in args:
        i = args.index("--auth")
        user, password = args[i + 1], args[i + 2]
    sink = Sink(maildir, log, "--reject-rcpt" in args)

    def authenticator(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login.decode() == user and data.password.decode() == password
        sink.note("AUTH %s %s %s%s" % (mechanism, data.login.decode(), data.password.decode(), " TLS" if session.ssl else ""))
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    if tls:
        kwargs["tls_context"] = tls
    if user is not None:
        kwargs["authenticator"] = authenticator
        kwargs["auth_require_tls"] = "--clear-auth" not in args
    port = free_port()
    controller = Controller(sink, hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
