# Converts documents with one headless LibreOffice for the whole run.
#
# Started once by the program as: python3 office_helper.py SOFFICE PROFILE PIPE PARENT
# It starts LibreOffice with its own user profile (never the user's), answers
# "ready" (or a "fail" line, see below) and then reads one JSON request a line
# on standard input and answers each with one line on standard output. Paths and passwords arrive as data on standard input, never as
# arguments or through a shell.
#
# Request:  {"in": PATH, "out": PATH, "filter": EXPORT_FILTER,
#            "password": TEXT (optional), "keepPassword": BOOL (optional),
#            "base": PATH (optional; the document relative links start from)}
# Answer:   one line, fields separated by tabs: "ok", then 1 when the input
#            was encrypted, else 0; or "fail", a kind ("password", "load",
#            "store", "encryption", "start", "missing", "ended", "gone") and a
#            message.
#
# Every failure is the document's own: after one, LibreOffice is asked
# whether it still works. "ended": it stopped during this document (the
# program ends what is left of it and starts a new one for the next);
# "gone": it had already stopped before this document was touched (the
# program starts a new one and asks again).
#
# The program ends the helper by closing its standard input. Should the
# program (process id PARENT) die instead, even by SIGKILL while LibreOffice
# starts, the watchdog ends every other process of the helper's process group
# (LibreOffice), removes the private folder (the profile's, which also holds
# LibreOffice's temporary files) and ends the helper.
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import zipfile

try:
    import msoffcrypto
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except ImportError as missing:
    sys.stdout.write("fail\tmissing\tPython's UNO bridge or msoffcrypto is missing (%s); install the Debian packages "
                     "python3-uno and python3-msoffcrypto-tool\n" % missing)
    sys.exit(1)

START_SECONDS = 120
ENDED = "LibreOffice stopped while it converted the document (it may be damaged)"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def is_encrypted(path):
    """True when the file is an encrypted document. LibreOffice reports a
    missing or wrong password like any other failure to read, so the file
    itself is asked."""
    try:
        if zipfile.is_zipfile(path):
            with zipfile.ZipFile(path) as z:
                if "META-INF/manifest.xml" in z.namelist():
                    return b"encryption-data" in z.read("META-INF/manifest.xml")
        with open(path, "rb") as f:
            return bool(msoffcrypto.OfficeFile(f).is_encrypted())
    except Exception:
        return False


# Where in LibreOffice's sources an error was raised, the private copies'
# addresses and LibreOffice's internal error numbers: none means anything to
# the user.
SOURCE_PLACE = re.compile(r"\s*at \./\S+:\d+\s*")
FILE_URL = re.compile(r"<?file://\S*?>?(?=[\s:,;]|$)")
ERROR_CODE = re.compile(r"\S*::\S+: 0x(?:0x)?([0-9a-fA-F]+)")


def with_detail(message, error, damaged=False):
    """The message and what LibreOffice said, without its internals. An error
    number alone means, when reading, a file it cannot make sense of."""
    text = str(getattr(error, "Message", "") or error)
    text = FILE_URL.sub("", SOURCE_PLACE.sub(" ", text))
    code = ERROR_CODE.search(text)
    if code:
        text = "LibreOffice's error " + code.group(1)
        if damaged:
            text = "it is damaged or in a version LibreOffice cannot read (%s)" % text
    detail = " ".join(text.split()).strip(" :")
    return message + ": " + detail if detail else message


def group_members():
    """The other processes of the helper's process group: LibreOffice's."""
    me, group = os.getpid(), os.getpgid(0)
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != me:
            try:
                if os.getpgid(int(name)) == group:
                    found.append(int(name))
            except OSError:
                pass
    return found


def abandon(folder):
    """The program is gone: nothing of its conversions may stay behind."""
    for pid in group_members():
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    # An office still writing its profile would leave part of the folder.
    deadline = time.monotonic() + 5
    while group_members() and time.monotonic() < deadline:
        for pid in group_members():
            try:
                os.waitpid(pid, os.WNOHANG)  # the launcher is the helper's child: reaped, it is gone
            except OSError:
                pass
        time.sleep(0.05)
    shutil.rmtree(folder, ignore_errors=True)
    os._exit(1)


def watch_parent(parent, folder):
    while True:
        if os.getppid() != parent:
            abandon(folder)
        time.sleep(0.2)


# The profile's settings, written before LibreOffice first starts with it: a
# document is only read and written, never a way to reach anything else.
# Linked images and objects are neither loaded nor updated (no file read, no
# request sent: a link stays a link), macros never run, and links are saved
# as absolute addresses (relative ones would be made relative to the private
# copy, not to the document's own folder).
SETTINGS = [
    ("/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true"),
    ("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"),
    ("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"),
    ("/org.openoffice.Office.Common/Save/URL", "FileSystem", "false"),
    ("/org.openoffice.Office.Common/Save/URL", "Internet", "false"),
    ("/org.openoffice.Office.Writer/Content/Update", "Link", "0"),
    ("/org.openoffice.Office.Writer/Content/Update", "Field", "false"),
    ("/org.openoffice.Office.Writer/Content/Update", "Chart", "false"),
]


def installed_version(soffice):
    """The installed LibreOffice's major.minor version ("7.4"), or None."""
    program = os.path.dirname(os.path.realpath(shutil.which(soffice) or soffice))
    try:
        with open(os.path.join(program, "..", "share", "registry", "main.xcd"), encoding="utf-8") as f:
            found = re.search(r'<prop oor:name="ooSetupVersion">\s*<value>([0-9.]+)</value>', f.read())
    except OSError:
        return None
    return found.group(1) if found else None


def write_settings(profile, soffice):
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    settings = list(SETTINGS)
    # A profile that has never seen this version makes LibreOffice run its
    # graphics self-tests at start, which cost seconds every time since a
    # headless office never records the version itself.
    version = installed_version(soffice)
    if version:
        settings.append(("/org.openoffice.Setup/Product", "ooSetupLastVersion", version))
    items = "".join('<item oor:path="%s"><prop oor:name="%s" oor:op="fuse"><value>%s</value></prop></item>\n'
                    % setting for setting in settings)
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                + items + '</oor:items>\n')


class Office:
    def __init__(self, soffice, profile, pipe):
        write_settings(profile, soffice)
        self.proc = subprocess.Popen(
            [soffice, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + url(profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if self.proc.poll() is not None:
                    raise RuntimeError("LibreOffice ended at start-up (exit status %d)" % self.proc.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice did not start")
                time.sleep(0.1)
        self.ctx = ctx
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.detection = ctx.ServiceManager.createInstanceWithContext("com.sun.star.document.TypeDetection", ctx)
        self.filters = ctx.ServiceManager.createInstanceWithContext("com.sun.star.document.FilterFactory", ctx)

    def alive(self):
        """True while LibreOffice runs and answers through its bridge."""
        if self.proc.poll() is not None:
            return False
        try:
            self.desktop.getFrames().getCount()
            return True
        except Exception:
            return False

    def import_filter(self, address):
        """LibreOffice's filter for reading the file, when it is a text document LibreOffice knows."""
        kind, descriptor = self.detection.queryTypeByDescriptor((prop("URL", address),), True)
        if not kind:
            return None, "LibreOffice does not know the file's format"
        name = next((p.Value for p in descriptor if p.Name == "FilterName" and p.Value), None)
        if not name:
            name = next((p.Value for p in self.detection.getByName(kind) if p.Name == "PreferredFilter"), None)
        if not name:
            return None, "LibreOffice cannot read the file's format"
        service = next((p.Value for p in self.filters.getByName(name) if p.Name == "DocumentService"), "")
        if service != "com.sun.star.text.TextDocument":
            return None, "LibreOffice read the file, but it is not a text document"
        return name, None

    def load(self, path, password, base=None):
        # The document is loaded as a model alone, without a window: LibreOffice
        # without its user interface files (the nogui packages) aborts when a
        # document's view would show comments or bars. Macros never run and
        # links are never updated: the document is only read and written.
        address = url(path)
        name, why = self.import_filter(address)
        if name is None:
            return None, why
        args = [prop("URL", address), prop("FilterName", name), prop("ReadOnly", True),
                prop("MacroExecutionMode", 0), prop("UpdateDocMode", 0)]
        if base:
            # Relative links are the document's own folder's, not the private copy's.
            args.append(prop("DocumentBaseURL", url(base)))
        if password is not None:
            args.append(prop("Password", password))
        doc = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.text.TextDocument", self.ctx)
        try:
            doc.load(tuple(args))
        except Exception as e:  # LibreOffice reports load failures as several exception types
            try:
                doc.close(True)
            except Exception:
                pass
            return None, with_detail("LibreOffice could not open the document", e, damaged=True)
        return doc, None

    def convert(self, req):
        if not self.alive():
            return {"ok": False, "kind": "gone", "message": "LibreOffice had stopped before the document"}
        result = self.convert_document(req)
        if not result["ok"] and not self.alive():
            # What ended the office was most likely this document.
            message = result["message"] if result["kind"] in ("password", "ended") else ENDED
            result = {"ok": False, "kind": "ended", "message": message}
        return result

    def convert_document(self, req):
        password = req.get("password")
        doc, reason = self.load(req["in"], password, req.get("base"))
        if doc is None:
            if not self.alive():
                return {"ok": False, "kind": "ended", "message": ENDED}
            if is_encrypted(req["in"]):
                return {"ok": False, "kind": "password", "message": "The password is incorrect"}
            return {"ok": False, "kind": "load", "message": reason}
        try:
            args = [prop("FilterName", req["filter"]), prop("Overwrite", True)]
            if password is not None and req.get("keepPassword"):
                args.append(prop("Password", password))
            doc.storeToURL(url(req["out"]), tuple(args))
        except Exception as e:
            return {"ok": False, "kind": "store", "message": with_detail("LibreOffice could not convert the document",
                                                                         e)}
        finally:
            try:
                doc.close(True)
            except Exception:
                pass  # a document that will not close is dropped with the office if that went too
        if password is not None and req.get("keepPassword"):
            # A format that drops the encryption would hand the user's document
            # back readable by anyone: the result must ask for its password.
            if not is_encrypted(req["out"]):
                return {"ok": False, "kind": "encryption",
                        "message": "The document cannot be saved encrypted in its own format"}
        return {"ok": True, "encrypted": password is not None and is_encrypted(req["in"])}

    def end(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()


def answer(obj):
    if obj.get("ready"):
        line = "ready"
    elif obj["ok"]:
        line = "ok\t%d" % (1 if obj.get("encrypted") else 0)
    else:
        line = "fail\t%s\t%s" % (obj["kind"], " ".join(str(obj["message"]).split()))
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    soffice, profile, pipe, parent = sys.argv[1:5]
    folder = os.path.dirname(os.path.abspath(profile))
    # Watched from the start, by the program's process id: one killed before
    # the helper ran would otherwise leave it a parent (init) that never dies.
    threading.Thread(target=watch_parent, args=(int(parent), folder), daemon=True).start()
    try:
        office = Office(soffice, profile, pipe)
    except Exception as e:
        try:
            answer({"ok": False, "kind": "start", "message": str(e)})
        except OSError:
            pass
        if os.getppid() != int(parent):
            abandon(folder)
        return 1
    try:
        # Written to a program that is gone, an answer fails: LibreOffice is still ended below.
        answer({"ready": True})
        for line in sys.stdin:
            if not line.strip():
                continue
            try:
                answer(office.convert(json.loads(line)))
            except Exception as e:
                kind = "load" if office.alive() else "ended"
                answer({"ok": False, "kind": kind,
                        "message": with_detail("LibreOffice could not convert the document", e)})
    except OSError:
        pass
    finally:
        office.end()
    if os.getppid() != int(parent):
        abandon(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
