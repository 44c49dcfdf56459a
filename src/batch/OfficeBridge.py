# The bridge between merivo and one LibreOffice kept running: started by merivo with the
# LibreOffice command and the folder of this instance, it starts LibreOffice in that
# folder, connects to it through UNO and then converts documents, one request at a time.
#
# Requests come on standard input, answers go to standard output, one JSON object a line:
#   {"in": PATH, "out": PATH, "filter": NAME}  ->  {"ok": true} or {"error": TEXT}, with
#   "gone": true when LibreOffice ended meanwhile (this process then ends too)
# The first line written is {"ready": true} once LibreOffice answers, or {"error": TEXT}.
# When merivo goes (standard input ends, or SIGTERM), LibreOffice goes with this process:
# both are in the process group this process leads.
import json
import os
import signal
import subprocess
import sys
import threading
import time


def end(*_):
    os.killpg(0, signal.SIGKILL)


signal.signal(signal.SIGTERM, end)
signal.signal(signal.SIGINT, signal.SIG_IGN)

office, folder, start_limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
out = sys.stdout


def answer(message):
    out.write(json.dumps(message) + "\n")
    out.flush()


try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError as e:
    answer({"error": "the Python bridge of LibreOffice is missing (python3-uno): %s" % e})
    sys.exit(1)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


pipe = "merivo-office-%d" % os.getpid()
log = open(os.path.join(folder, "office.log"), "ab")
env = dict(os.environ, TMPDIR=os.path.join(folder, "tmp"))
os.makedirs(env["TMPDIR"], exist_ok=True)
try:
    soffice = subprocess.Popen(
        [office, "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(folder, "profile")),
         "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
         "--nofirststartwizard", "--accept=pipe,name=%s;urp;" % pipe],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
except OSError as e:
    answer({"error": "cannot start %s: %s" % (office, e.strerror)})
    sys.exit(1)

local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext(
    "com.sun.star.bridge.UnoUrlResolver", local)
deadline = time.monotonic() + start_limit
desktop = None
while desktop is None:
    try:
        context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
    except Exception:
        if soffice.poll() is not None:
            answer({"error": "LibreOffice ended at its start with status %d" % soffice.returncode})
            sys.exit(1)
        if time.monotonic() > deadline:
            answer({"error": "LibreOffice did not answer within %g s of its start" % start_limit})
            end()
        time.sleep(0.05)
answer({"ready": True})


# A LibreOffice that ends takes this process with it, so that merivo sees at once that the
# instance is gone.
def watch():
    soffice.wait()
    end()


threading.Thread(target=watch, daemon=True).start()

def answers():
    """Whether LibreOffice still answers: a document it failed on leaves it at work."""
    if soffice.poll() is not None:
        return False
    try:
        desktop.getFrames()
        return True
    except Exception:
        return False


# The document is opened hidden and read-only, without running its macros or updating
# its links.
load = (prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
        prop("UpdateDocMode", 0))
for line in sys.stdin:
    try:
        request = json.loads(line)
        document = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(request["in"]), "_blank", 0, load)
        if document is None:
            raise RuntimeError("LibreOffice cannot read the document")
        try:
            document.storeToURL(uno.systemPathToFileUrl(request["out"]),
                                (prop("FilterName", request["filter"]),))
        finally:
            document.close(True)
        answer({"ok": True})
    except Exception as e:
        if not answers():
            answer({"error": "LibreOffice ended or stopped answering (%s)" % e, "gone": True})
            end()
        answer({"error": str(getattr(e, "Message", "") or e) or type(e).__name__})
end()
