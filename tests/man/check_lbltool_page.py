#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every command and option lbltool's help and usage lines name is on its manual
pages, and the pages name no command or option lbltool does not have.

check_lbltool_page.py LBLTOOL PAGE.scd...
"""

import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def run(lbltool, args, cwd):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    p = subprocess.run([lbltool] + args, cwd=cwd, env=env, capture_output=True, text=True, timeout=60)
    return p.stdout + p.stderr


def usage_lines(text, command):
    """The usage lines of one command: its 'Aufruf:' line and the indented ones after it."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.startswith("Aufruf: lbltool " + command):
            inside = True
        elif inside and not line.startswith(" "):
            inside = False
        if inside:
            lines.append(line)
    return "\n".join(lines)


def from_lbltool(lbltool):
    """{command: options} and the options of the top-level help."""
    with tempfile.TemporaryDirectory() as cwd:
        top = run(lbltool, ["--help"], cwd)
        if "Befehle:" not in top:
            sys.exit("lbltool --help lists no commands:\n" + top)
        commands, section = {}, None
        for line in top.splitlines():
            if line.endswith(":") and not line.startswith(" "):
                section = line
                continue
            m = re.match(r"  ([a-z][a-z0-9-]*)\b", line)
            if section == "Befehle:" and m:
                commands[m.group(1)] = set(OPTION.findall(line))
        for command in commands:
            # Asked for help, each command answers with its usage (mostly as an error).
            usage = usage_lines(run(lbltool, [command, "--help"], cwd), command)
            commands[command] |= set(OPTION.findall(usage))
        return commands, set(OPTION.findall(top)) - set().union(*commands.values())


def check(page, commands, general):
    text = open(page, encoding="utf-8").read()
    faults = []
    defined = set(re.findall(r"^\*([a-z][a-z0-9-]*)\*", text, re.M))
    on_page = set(re.findall(r"\*(--[a-z][a-z0-9-]*)\*", text))
    for command, options in sorted(commands.items()):
        if command not in defined:
            faults.append("command %s is not described (a line starting *%s*)" % (command, command))
        for option in sorted(options - on_page):
            faults.append("option %s of lbltool %s is not on the page" % (option, command))
    for option in sorted(general - on_page):
        faults.append("option %s is not on the page" % option)
    known = general.union(*commands.values())
    for option in sorted(on_page - known):
        faults.append("option %s is on the page but in no help or usage of lbltool" % option)
    return ["%s: %s" % (page, f) for f in faults]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    commands, general = from_lbltool(os.path.abspath(sys.argv[1]))
    if len(commands) < 2 or "--version" not in general:
        sys.exit("lbltool's help did not read as expected: %s %s" % (commands, general))
    faults = [f for page in sys.argv[2:] for f in check(page, commands, general)]
    for f in faults:
        print(f)
    if faults:
        return 1
    print("%d commands and %d options on %d pages" %
          (len(commands), len(general.union(*commands.values())), len(sys.argv) - 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
