#!/usr/bin/env python3
"""Builds the MIME decoder's test messages with Python's email package.

Writes, next to this script, <name>.eml (CR LF line ends) and for each part the bytes
it must decode to, <name>.part<N>.bin. Text parts are expected in canonical form
(line breaks CR LF). Run it again after changing it; the output is deterministic.
"""
import base64
import os
import random
from email import encoders, policy
from email.message import Message
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.nonmultipart import MIMENonMultipart
from email.mime.text import MIMEText

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(1321)


def canonical(text, charset):
    return text.replace("\n", "\r\n").encode(charset)


def write(name, msg, payloads):
    data = msg.as_bytes(policy=policy.SMTP)
    with open(os.path.join(HERE, name + ".eml"), "wb") as f:
        f.write(data)
    for i, payload in enumerate(payloads, 1):
        with open(os.path.join(HERE, "%s.part%d.bin" % (name, i)), "wb") as f:
            f.write(payload)


def mixed():
    msg = MIMEMultipart("mixed", boundary="=====brimvale-test-boundary=====")
    msg["From"] = "Cook <cook@example.org>"
    msg["To"] = "Kitchen <kitchen@example.org>"
    msg["Subject"] = ("Recipes for the whole week: bread, soup, roast, stew, "
                      "pie, salad and a cafe au lait for the weekend brunch")
    msg["Date"] = "Sat, 12 Dec 2026 10:00:00 +0000"
    msg["Return-Path"] = "<cook@example.org>"
    payloads = []

    # Quoted-printable text with 8-bit letters, a long line and trailing blanks.
    text = ("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e\n"
            + "Whisk the eggs " * 12 + "until pale.\n"
            + "Line with = sign and tab\there\n"
            + "ends with blanks   \n"
            + "last line without break")
    part = MIMEText(text, "plain", "iso-8859-1")
    msg.attach(part)
    payloads.append(canonical(text, "iso-8859-1"))

    # Binary attachment in base64.
    blob = bytes(rng.randrange(256) for _ in range(3001))
    msg.attach(MIMEApplication(blob, "octet-stream", Name="photo.bin"))
    msg.get_payload()[-1].add_header("Content-Disposition", "attachment",
                                     filename="photo.bin")
    payloads.append(blob)

    # Binary attachment in quoted-printable. It holds no CR or LF bytes, so every
    # line end of its encoded form is a soft break.
    blob = bytes(b for b in (rng.randrange(256) for _ in range(2000)) if b not in (10, 13))
    att = MIMEApplication(blob, "octet-stream", _encoder=encoders.encode_quopri)
    att.add_header("Content-Disposition", "attachment", filename="scale.dat")
    msg.attach(att)
    payloads.append(blob)

    # A hand-made quoted-printable body with the "caf=E9=" soft break.
    qp = MIMENonMultipart("text", "plain", charset="iso-8859-1")
    qp["Content-Transfer-Encoding"] = "quoted-printable"
    qp.set_payload("caf=E9=\r\nau lait=\r\n\r\nsecond=20line\r\n")
    msg.attach(qp)
    payloads.append(b"caf\xe9au lait\r\nsecond line\r\n")

    # Base64 with a line far longer than any read buffer and groups split across
    # line ends.
    blob = bytes(rng.randrange(256) for _ in range(9000))
    encoded = base64.b64encode(blob).decode("ascii")
    cuts = [7000, 7005, 7011, 7030, 7031]
    lines, start = [], 0
    for cut in cuts + [len(encoded)]:
        lines.append(encoded[start:cut])
        start = cut
    raw = MIMENonMultipart("application", "octet-stream", name="long.bin")
    raw["Content-Transfer-Encoding"] = "base64"
    raw.set_payload("\r\n".join(lines) + "\r\n")
    msg.attach(raw)
    payloads.append(blob)

    msg.preamble = "This is a multi-part message in MIME format."
    msg.epilogue = "--=====brimvale-test-boundary===== after the end is no part"
    write("mixed", msg, payloads)


def single():
    text = "Pancakes\n\n2 cups flour\n1 egg\n" + "x" * 5000 + "\n"
    msg = MIMEText(text, "plain", "us-ascii")
    msg["From"] = "cook@example.org"
    msg["Subject"] = "Plain"
    msg["Return-Path"] = "cook@example.org"
    write("single", msg, [canonical(text, "ascii")])


mixed()
single()
