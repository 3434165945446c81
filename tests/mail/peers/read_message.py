#!/usr/bin/python3
# Reads a received message with Python's email package and writes what it found to a
# folder: "fields" (one "name: value" a line: from, to, subject decoded, the date's zone,
# the text part's charset and transfer encoding), "text.bin" (the text part decoded from
# its transfer encoding, line ends as LF) and "attach-<filename>" for each attachment.
import email
import email.policy
import email.utils
import os
import sys

raw = open(sys.argv[1], "rb").read()
out = sys.argv[2]
msg = email.message_from_bytes(raw, policy=email.policy.default)
fields = []
fields.append("from: " + str(msg["From"]))
fields.append("to: " + str(msg["To"]))
fields.append("subject: " + str(msg["Subject"]))
date = email.utils.parsedate_tz(str(msg["Date"]))
fields.append("date-zone: " + ("none" if date is None or date[9] is None else str(date[9])))
fields.append("defects: " + str(len(msg.defects)))
for part in msg.walk():
    if part.is_multipart():
        continue
    name = part.get_filename()
    payload = part.get_payload(decode=True)
    if name:
        with open(os.path.join(out, "attach-" + name), "wb") as f:
            f.write(payload)
    elif part.get_content_type() == "text/plain":
        fields.append("charset: " + str(part.get_content_charset()))
        fields.append("encoding: " + str(part["Content-Transfer-Encoding"]))
        with open(os.path.join(out, "text.bin"), "wb") as f:
            f.write(payload.replace(b"\r\n", b"\n"))
with open(os.path.join(out, "fields"), "w", encoding="utf-8") as f:
    f.write("\n".join(fields) + "\n")
