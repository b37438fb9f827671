#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Drives the windows of one running Quillrun (found by its process id) through the accessibility bus, as a screen
# reader's user would: fills the main dialog's fields, presses its buttons, selects and reads the entries of its list,
# reads every window's controls by role and name, types into the quick window. Needs the system python3 with
# python3-pyatspi, an accessibility bus on the session bus and the program started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
#
# Usage: atspi_dialog.py PID COMMAND [ARGUMENTS...]
#   names                          the list's entries, one a line, in the list's order
#   await [--since TIME] [--keeping KEPT] SECONDS NAME...
#                                  waits until the list holds exactly these entries (in any order); prints how many
#                                  milliseconds that took, from TIME (seconds since the epoch) when given; with
#                                  --keeping, fails as soon as the entry KEPT is seen missing on the way (the list
#                                  was shown empty or cut)
#   add NAME PATH PARAMETERS       types the three fields (leaving the path field sets the folder from it), presses Add
#   modify NAME NEWNAME NEWPATH NEWPARAMETERS
#                                  selects the entry NAME, types the new values, presses Modify
#   remove NAME                    selects the entry NAME, presses Remove
#   select NAME                    selects the entry NAME alone, which the fields then show
#   run NAME                       selects the entry NAME, presses Run
#   burst PREFIX COUNT             COUNT operations on entries of its own named PREFIX-NNN, five at a time: three adds,
#                                  a change of its oldest entry, a removal of the next; prints the names it leaves
#   check WINDOW [KEY=VALUE...]    waits until WINDOW (main, about, quick, question) shows and holds exactly the
#                                  controls that accessible_names.tsv gives it, by role and name ({KEY} in a name
#                                  stands for VALUE); fails saying what differs
#   focus KEY                      gives the keyboard focus to the main dialog's control KEY, in the active window
#   focused WINDOW KEY             waits until the control KEY of WINDOW has the keyboard focus
#   shows KEY TEXT                 waits until the main dialog's field KEY holds TEXT
#   press WINDOW KEY               presses the button KEY of WINDOW and waits until the window is gone
#   find TEXT CHOSEN               puts TEXT into the quick window's field and waits until the result CHOSEN is the
#                                  chosen one, told to the bus as the focus; prints the results, one "name<TAB>path"
#                                  a line
# Controls are found by their role and their name in the language QUILLRUN_E2E_LANGUAGE (default ko), as the table
# accessible_names.tsv beside this script gives them. Every command waits (up to 10 s) for its window and for its own
# effect; a failure is said on standard error with exit status 1.
import sys
import time

import os

import pyatspi
from gi.repository import GLib

WAIT = 10.0
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "accessible_names.tsv")


class Failure(Exception):
    pass


def wait_until(what, probe, limit=WAIT):
    deadline = time.monotonic() + limit
    while True:
        try:
            result = probe()
        except Failure:
            raise
        except Exception:  # the tree may change under a look (a refresh of the list)
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.02)


def read_table(language):
    """The table's rows for `language`: (key, window, role, name), in the table's order."""
    rows, header = [], None
    with open(TABLE, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                if language not in header[3:]:
                    raise Failure(f"{TABLE} has no column for the language {language!r}")
                column = header.index(language)
                continue
            if len(cells) != len(header) or not cells[column]:
                raise Failure(f"{TABLE}: the row {cells[0]!r} has no name for {language!r}")
            rows.append((cells[0], cells[1], cells[2], cells[column].replace("\\n", "\n")))
    return rows


class Names:
    def __init__(self, language):
        self.rows = read_table(language)

    def locale(self):
        return next(name for key, _, _, name in self.rows if key == "locale")

    def of_window(self, window):
        """The window's own row, then its controls' rows."""
        rows = [row for row in self.rows if row[1] == window]
        if not rows:
            raise Failure(f"no window {window!r} in {TABLE}")
        return rows[0], rows[1:]

    def control(self, key):
        """The role and name of the control `key`."""
        for row_key, _, role, name in self.rows:
            if row_key == key:
                return role, name
        raise Failure(f"no control {key!r} in {TABLE}")


_names = None


def names_table():
    global _names
    if _names is None:
        _names = Names(os.environ.get("QUILLRUN_E2E_LANGUAGE", "ko"))
    return _names


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            action.doAction(i)
            return True
    return False


def application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_window(pid, window):
    """The shown top-level window that the table's row for `window` names, or None."""
    (_, _, role, name), _ = names_table().of_window(window)
    app = application(pid)
    for node in children(app) if app else []:
        if node.getRoleName() == role and (name == "*" or node.name == name) and showing(node):
            return node
    return None


def controls(window):
    """(role, name) of every control the window shows, a list's items left out (they are the list's data)."""
    found = []

    def walk(node):
        for child in children(node):
            if child is None or not showing(child):
                continue
            found.append((child.getRoleName(), child.name, child))
            if child.getRoleName() not in ("list", "table", "tree"):
                walk(child)

    walk(window)
    return found


def differences(shown, expected, values):
    """What the controls shown lack and hold beyond the table's rows, as text; empty when they match."""
    left = [(role, name) for role, name, _ in shown]
    missing = []
    for key, _, role, name in expected:
        for placeholder, value in values.items():
            name = name.replace("{" + placeholder + "}", value)
        match = next((i for i, (r, n) in enumerate(left) if r == role and (name == "*" or n == name)), None)
        if match is None:
            missing.append(f"{key} ({role} {name!r})")
        else:
            del left[match]
    text = []
    if missing:
        text.append("no " + ", no ".join(missing))
    if left:
        text.append("besides " + ", ".join(f"{role} {name!r}" for role, name in left))
    return "; ".join(text)


class Dialog:
    """The main dialog."""

    def __init__(self, pid):
        self.pid = pid
        self.window = wait_until(
            f"no main dialog of process {pid} on the accessibility bus", lambda: find_window(pid, "main")
        )
        self.controls = children(self.window)
        self.found = {}

    def control(self, key):
        if key not in self.found:
            role, name = names_table().control(key)
            found = [c for c in self.controls if c.getRoleName() == role and c.name == name]
            if len(found) != 1:
                raise Failure(f"{len(found)} controls {role} {name!r} ({key}) in the dialog, not one")
            self.found[key] = found[0]
        return self.found[key]

    def list(self):
        return self.control("list")

    def names(self):
        return [item.name for item in children(self.list())]

    def settled_names(self):
        """The names as two reads in a row give them: a read taken while the window refills its list can see rows
        whose names the accessibility bus has not been told yet (empty), which the window never shows."""
        previous = self.names()
        for _ in range(50):
            time.sleep(0.02)
            current = self.names()
            if current == previous and "" not in current:
                return current
            previous = current
        return previous

    def text_of(self, key):
        text = self.control(key).queryText()
        return text.getText(0, text.characterCount)

    def await_text(self, key, value):
        try:
            wait_until("", lambda: self.text_of(key) == value)
        except Failure:
            raise Failure(f"the {key} field holds {self.text_of(key)!r}, not {value!r}")

    def type_into(self, key, value):
        self.control(key).queryEditableText().setTextContents(value)
        wait_until(f"the {key} field did not take {value!r}", lambda: self.text_of(key) == value)

    # A window that is not the active one takes the focus for later, when it is.
    def focus(self, key, settled=False):
        if not do_action(self.control(key), "SetFocus"):
            raise Failure(f"the {key} control takes no focus")
        if settled:
            wait_until(
                f"the {key} control did not take the focus",
                lambda: self.control(key).getState().contains(pyatspi.STATE_FOCUSED),
            )

    def press(self, key):
        if not do_action(self.control(key), "Press"):
            raise Failure(f"the {key} button cannot be pressed")

    def fill(self, name, path, parameters):
        self.type_into("path", path)
        self.focus("path")
        self.type_into("parameters", parameters)
        self.focus("parameters")  # the path field's focus lost sets the folder from the path
        self.type_into("name", name)

    # The row is looked at once more just before it is selected: the list may refresh (a merge of another writer's
    # change) between the look at the whole list and the selection, and then it is selected again where it went.
    # The entry chosen is the one the fields show, alone in the list's selection.
    def select(self, name):
        table = self.list().queryTable()

        def selected():
            if table.nSelectedRows == 1 and self.text_of("name") == name:
                return True
            rows = self.names()
            if name not in rows:
                return False
            row = rows.index(name)
            if table.getAccessibleAt(row, 0).name != name:
                return False
            table.addRowSelection(row)
            return table.nSelectedRows == 1 and self.text_of("name") == name

        try:
            wait_until("", selected)
        except Failure:
            raise Failure(
                f"the entry {name!r} could not be selected alone (the list holds {self.names()}, "
                f"{table.nSelectedRows} selected, the name field shows {self.text_of('name')!r})"
            )

    # Add and Remove clear the fields once they are done: that is what is waited on, not a look at the whole list.
    def add(self, name, path, parameters):
        self.fill(name, path, parameters)
        self.press("add")
        wait_until(f"Add of {name!r} did not clear the fields", lambda: self.text_of("name") == "")

    def modify(self, name, new_name, path, parameters):
        self.select(name)
        self.fill(new_name, path, parameters)
        self.press("modify")
        wait_until(f"Modify did not rename {name!r} to {new_name!r}", lambda: new_name in self.names())

    def remove(self, name):
        self.select(name)
        self.press("remove")
        wait_until(f"Remove of {name!r} did not clear the fields", lambda: self.text_of("name") == "")

    def run(self, name):
        self.select(name)
        self.press("run")

    def await_names(self, limit, wanted, kept):
        def holds():
            names = self.names()
            if kept is not None and kept not in names:
                names = self.settled_names()
            if kept is not None and kept not in names:
                raise Failure(f"{kept!r} was missing from the list on the way: it showed {sorted(names)}")
            return sorted(names) == wanted

        try:
            wait_until("", holds, limit)
        except Failure as failure:
            raise Failure(str(failure) or f"the list holds {sorted(self.names())}, not {wanted}")

    def burst(self, prefix, count):
        kept, made, done = [], 0, 0
        while done < count:
            if done % 5 >= 3 and kept:
                name = kept.pop(0)
                if done % 5 == 3:
                    changed = name + "-changed"
                    self.modify(name, changed, f"/usr/bin/{prefix}-changed", f"--changed {done}")
                    kept.append(changed)
                else:
                    self.remove(name)
            else:
                name = f"{prefix}-{made:03d}"
                made += 1
                self.add(name, f"/usr/bin/{prefix}", f"--number {made}")
                kept.append(name)
            done += 1
        return kept


def check(pid, window, values):
    _, expected = names_table().of_window(window)
    last = {"text": f"no window {window!r} shown"}

    def matches():
        node = find_window(pid, window)
        if node is None:
            return False
        last["text"] = differences(controls(node), expected, values)
        return not last["text"]

    try:
        wait_until("", matches)
    except Failure:
        raise Failure(f"the {window} window: {last['text']}")


def focused(pid, window, key):
    role, name = names_table().control(key)

    def has_focus():
        node = find_window(pid, window)
        return node is not None and any(
            r == role and (name == "*" or n == name) and c.getState().contains(pyatspi.STATE_FOCUSED)
            for r, n, c in controls(node)
        )

    wait_until(f"the {key} control of the {window} window never had the focus", has_focus)


def press(pid, window, key):
    node = wait_until(f"no {window} window shown", lambda: find_window(pid, window))
    role, name = names_table().control(key)
    button = next((c for r, n, c in controls(node) if r == role and n == name), None)
    if button is None or not do_action(button, "Press"):
        raise Failure(f"no {key} button to press in the {window} window")
    wait_until(f"the {window} window stayed after {key}", lambda: find_window(pid, window) is None)


class FocusEvents:
    """The objects the bus is told have the focus, from its making on."""

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self.heard, "focus:", "object:state-changed:focused")

    def heard(self, event):
        if event.type == "focus:" or event.detail1 == 1:
            try:
                self.seen.append((event.source.getRoleName(), event.source.name))
            except Exception:  # gone already
                pass

    def told(self, role, name):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return (role, name) in self.seen


def find(pid, text, chosen):
    window = wait_until("no quick window shown", lambda: find_window(pid, "quick"))
    field_role, field_name = names_table().control("quick.field")
    results_role, results_name = names_table().control("quick.results")
    shown = controls(window)
    field = next((c for r, n, c in shown if r == field_role and n == field_name), None)
    results = next((c for r, n, c in shown if r == results_role and n == results_name), None)
    if field is None or results is None:
        raise Failure(f"the quick window shows no field and results list: {differences(shown, [], {})}")
    events = FocusEvents()
    field.queryEditableText().setTextContents(text)

    def chosen_row():
        for row in children(results):
            states = row.getState()
            if row.name == chosen and states.contains(pyatspi.STATE_SELECTED) and states.contains(pyatspi.STATE_FOCUSED):
                return True
        return False

    def rows():
        return [f"{row.name}\t{row.description}" for row in children(results)]

    try:
        wait_until("", lambda: chosen_row() and events.told("list item", chosen))
    except Failure:
        raise Failure(
            f"after {text!r} the quick window shows {rows()}, the bus was told of the focus on {events.seen}, "
            f"not on {chosen!r} chosen"
        )
    return rows()


def main(argv):
    if len(argv) < 3:
        print(__doc__ or "usage: atspi_dialog.py PID COMMAND [ARGUMENTS...]", file=sys.stderr)
        return 2
    pid, command, arguments = int(argv[1]), argv[2], argv[3:]
    try:
        if command == "check" and arguments:
            check(pid, arguments[0], dict(value.split("=", 1) for value in arguments[1:]))
            return 0
        if command == "press" and len(arguments) == 2:
            press(pid, *arguments)
            return 0
        if command == "focused" and len(arguments) == 2:
            focused(pid, *arguments)
            return 0
        if command == "find" and len(arguments) == 2:
            print("\n".join(find(pid, *arguments)))
            return 0
        dialog = Dialog(pid)
        if command == "names" and not arguments:
            print("\n".join(dialog.names()))
        elif command == "await" and arguments:
            kept, since = None, time.time()
            while arguments[0] in ("--since", "--keeping") and len(arguments) > 2:
                if arguments[0] == "--since":
                    since = float(arguments[1])
                else:
                    kept = arguments[1]
                arguments = arguments[2:]
            dialog.await_names(float(arguments[0]), sorted(arguments[1:]), kept)
            print(round((time.time() - since) * 1000))
        elif command == "add" and len(arguments) == 3:
            dialog.add(*arguments)
        elif command == "modify" and len(arguments) == 4:
            dialog.modify(*arguments)
        elif command == "remove" and len(arguments) == 1:
            dialog.remove(arguments[0])
        elif command == "select" and len(arguments) == 1:
            dialog.select(arguments[0])
        elif command == "run" and len(arguments) == 1:
            dialog.run(arguments[0])
        elif command == "focus" and len(arguments) == 1:
            dialog.focus(arguments[0], settled=True)
        elif command == "shows" and len(arguments) == 2:
            dialog.await_text(*arguments)
        elif command == "burst" and len(arguments) == 2:
            print("\n".join(dialog.burst(arguments[0], int(arguments[1]))))
        else:
            print(f"atspi_dialog.py: wrong command {argv[2:]}", file=sys.stderr)
            return 2
    except Exception as failure:  # a Failure, or the bus's own error (the program gone)
        print(f"atspi_dialog.py {argv[1]} {command}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
