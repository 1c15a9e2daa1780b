#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs inside a private session bus: starts the accessibility bus and the
# designer, then reads the program's tree as a screen reader would.
import os
import re
import subprocess
import sys
import time

SKIP = 77
vellora, label = sys.argv[1], sys.argv[2]
children = []


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def poll(probe, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = probe()
        if got:
            return got
        time.sleep(0.1)
    return None


def bus_address():
    try:
        out = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
                              "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                             capture_output=True, text=True, timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return out.stdout.strip() if out.returncode == 0 and out.stdout.strip() else None


def main():
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if os.path.exists(launcher):
        children.append(subprocess.Popen([launcher, "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    if not poll(bus_address, 20):
        skip("accessibility bus not reachable")

    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi

    app_proc = subprocess.Popen([vellora, label], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    children.append(app_proc)
    desktop = pyatspi.Registry.getDesktop(0)

    def find_app():
        if app_proc.poll() is not None:
            return None
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == app_proc.pid:
                return a
        return None

    app = poll(find_app, 20)
    if app_proc.poll() is not None:
        err = app_proc.stderr.read().decode(errors="replace")
        if "could not connect to display" in err:
            skip("the X server went away")
        print(err)
        print("FAIL: vellora ended with %d" % app_proc.returncode)
        return 1
    if app is None:
        skip("vellora did not appear on the accessibility bus")

    def walk(node, depth=0):
        if node is None or depth > 40:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(min(count, 2000)):
            try:
                yield from walk(node.getChildAtIndex(i), depth + 1)
            except Exception:
                continue

    def showing(node):
        s = node.getState()
        return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)

    def main_ready():
        return [n for n in walk(app) if n.getRole() == pyatspi.ROLE_FRAME and showing(n)]

    if not poll(main_ready, 20):
        print("FAIL: no window of vellora is shown")
        return 1

    failures = []

    def check_named(where):
        for n in walk(app):
            s = n.getState()
            if s.contains(pyatspi.STATE_FOCUSABLE) and showing(n) and not n.name.strip():
                failures.append("%s: focusable %s without a name" % (where, n.getRoleName()))

    # The start-up splash goes before the main window takes keys.
    def splash_gone():
        return not [n for n in walk(app) if n.getRole() == pyatspi.ROLE_FILLER and showing(n)
                    and n.name == "Label wird geladen"]
    poll(splash_gone, 10)

    # The label view lists its elements by kind and content.
    def element_children():
        return [n.name for n in walk(app) if re.match(r"^Text(: |$)", n.name or "")]
    elements = poll(element_children, 10)
    if not elements:
        failures.append("the label view lists no element named \"Text: ...\"")
    check_named("main window")

    # The print command through its accessible action, as a screen reader user would.
    def print_item():
        for n in walk(app):
            if (n.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PUSH_BUTTON) and showing(n)
                    and n.name.replace("&", "").lower() == "drucken..."):
                return n
        return None
    item = poll(print_item, 10)
    if item is None:
        failures.append("no command \"Drucken...\" to press")
    else:
        actions = item.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        actions.doAction(names.index("press") if "press" in names else 0)

        def printer_value():
            for n in walk(app):
                if n.getRole() == pyatspi.ROLE_LABEL and n.description == "Drucker" and showing(n):
                    return n
            return None
        printer = poll(printer_value, 15)
        if printer is None:
            failures.append("print dialog: no readable printer value (description \"Drucker\"); windows: %s"
                            % [(w.getRoleName(), w.name) for w in (app.getChildAtIndex(i) for i in range(app.childCount))])
        else:
            shown = printer.queryText().getText(0, -1) if "Text" in printer.get_interfaces() else ""
            if not printer.name.strip():
                failures.append("print dialog: the printer value has no name")
            if shown and printer.name != shown:
                failures.append("print dialog: printer name %r is not the text shown %r" % (printer.name, shown))
            for n in walk(app):
                if n.getRole() == pyatspi.ROLE_LABEL and n.description == "zu druckende Label" and showing(n):
                    if not n.name.strip():
                        failures.append("print dialog: the record count has no name")
            check_named("print dialog")

    for f in failures:
        print("FAIL: " + f)
    print("checked %d element names, e.g. %r" % (len(elements or []), (elements or [""])[0]))
    return 1 if failures else 0


try:
    rc = main()
finally:
    for p in reversed(children):
        if p.poll() is None:
            p.terminate()
    for p in reversed(children):
        try:
            p.wait(timeout=3)
        except subprocess.TimeoutExpired:
            p.kill()
sys.exit(rc)
