#!/usr/bin/python3
# Converts documents to PDF in a running LibreOffice, for the printing benchmarks: the
# instance listens on the pipe named by the first argument (soffice --accept); each line of
# standard input is a document's path, and once the PDF beside it (same name, ".pdf") is
# written one line comes back: "ok", or "failed: " and the reason. "ready" is written once
# connected. At the end of the input the instance is told to quit. Needs Debian's python3
# with python3-uno.
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

CONNECT_TRIES = 600  # a tenth of a second apart: the instance may take a minute to start


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(CONNECT_TRIES):
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        except Exception:
            time.sleep(0.1)
    raise SystemExit("no LibreOffice answers on pipe " + pipe)


def convert(desktop, path):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    try:
        pdf = os.path.splitext(path)[0] + ".pdf"
        doc.storeToURL(uno.systemPathToFileUrl(pdf), (prop("FilterName", "writer_pdf_Export"),))
    finally:
        doc.close(True)


def main():
    desktop = connect(sys.argv[1])
    print("ready", flush=True)
    for line in sys.stdin:
        try:
            convert(desktop, line.rstrip("\n"))
            print("ok", flush=True)
        except Exception as e:
            print("failed: " + str(e).replace("\n", " "), flush=True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the bridge goes down with the instance


main()
