#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Drives the main dialog of one running Quillrun (found by its process id) through the accessibility bus, as a screen
# reader's user would: fills its fields, presses its buttons, selects and reads the entries of its list. Needs the
# system python3 with python3-pyatspi, an accessibility bus on the session bus and the program started with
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
#   burst PREFIX COUNT             COUNT operations on entries of its own named PREFIX-NNN, five at a time: three adds,
#                                  a change of its oldest entry, a removal of the next; prints the names it leaves
# The fields are found by their accessible names when they have them, else as the edit below the label beside it.
# Every command waits (up to 10 s) for the dialog and for its own effect on the list; a failure is said on standard
# error with exit status 1.
import sys
import time

import pyatspi

# The labels above the fields, and the names a field may carry itself (the labels' texts, or English ones).
FIELDS = {
    "path": ("프로그램 경로", "program path", "path"),
    "parameters": ("파라미터", "parameters"),
    "name": ("바로가기 이름", "shortcut name", "name"),
}
BUTTONS = {
    "add": ("추가", "add"),
    "modify": ("수정", "modify"),
    "remove": ("제거", "remove"),
}
WAIT = 10.0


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


def plain(text):
    # A button's name has its access key, e.g. "추가 (A)" or "&Add": compared without it.
    text = (text or "").replace("&", "").strip().lower()
    if text.endswith(")") and "(" in text:
        text = text[: text.rindex("(")].strip()
    return text


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            action.doAction(i)
            return True
    return False


class Dialog:
    def __init__(self, pid):
        self.pid = pid
        self.window = wait_until(f"no main dialog of process {pid} on the accessibility bus", self.find_window)
        self.controls = children(self.window)
        self.found = {}

    def find_window(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is None or app.get_process_id() != self.pid:
                continue
            for window in children(app):
                if window.getRoleName() == "dialog" and window.name == "Quillrun":
                    return window
        return None

    def of_role(self, role):
        return [c for c in self.controls if c.getRoleName() == role]

    def field(self, key):
        if key not in self.found:
            self.found[key] = self.find_field(key)
        return self.found[key]

    def find_field(self, key):
        edits = self.of_role("text")
        names = FIELDS[key]
        for edit in edits:
            if plain(edit.name) in names:
                return edit
        # The edit just below the label, overlapping it sideways.
        label = next((c for c in self.of_role("label") if plain(c.name) in names), None)
        if label is None:
            raise Failure(f"no label for the {key} field")
        lx, ly, lw, _ = extents(label)
        below = []
        for edit in edits:
            ex, ey, ew, _ = extents(edit)
            if ey > ly and ex < lx + lw and lx < ex + ew:
                below.append((ey - ly, edit))
        if not below:
            raise Failure(f"no field below the label {label.name!r}")
        return min(below, key=lambda pair: pair[0])[1]

    def button(self, key):
        if key in self.found:
            return self.found[key]
        for button in self.of_role("push button"):
            if plain(button.name) in BUTTONS[key]:
                self.found[key] = button
                return button
        raise Failure(f"no {key} button")

    def list(self):
        if "list" in self.found:
            return self.found["list"]
        lists = self.of_role("list") + self.of_role("list box") + self.of_role("table")
        if not lists:
            raise Failure("no list in the dialog")
        self.found["list"] = lists[0]
        return lists[0]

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
        text = self.field(key).queryText()
        return text.getText(0, text.characterCount)

    def type_into(self, key, value):
        self.field(key).queryEditableText().setTextContents(value)
        wait_until(f"the {key} field did not take {value!r}", lambda: self.text_of(key) == value)

    def focus(self, key):
        do_action(self.field(key), "SetFocus")

    def press(self, key):
        if not do_action(self.button(key), "Press"):
            raise Failure(f"the {key} button cannot be pressed")

    def fill(self, name, path, parameters):
        self.type_into("path", path)
        self.focus("path")
        self.type_into("parameters", parameters)
        self.focus("parameters")  # the path field's focus lost sets the folder from the path
        self.type_into("name", name)

    # The row is looked at once more just before it is selected: the list may refresh (a merge of another writer's
    # change) between the look at the whole list and the selection. A selection that went to another entry all the
    # same is given up by a Modify with empty fields, which changes nothing and clears the selection: the dialog
    # keeps a selection against being cleared, so a selection made through the accessibility bus while another
    # entry is selected leaves both selected, the first one in charge.
    def select(self, name):
        table = self.list().queryTable()

        def selected():
            if table.nSelectedRows > 0:
                if self.text_of("name") == name:
                    return True
                self.drop_selection()
            rows = self.names()
            if name not in rows:
                return False
            row = rows.index(name)
            if table.getAccessibleAt(row, 0).name != name:
                return False
            table.addRowSelection(row)
            return self.text_of("name") == name

        try:
            wait_until("", selected)
        except Failure:
            raise Failure(f"the entry {name!r} could not be selected (the list holds {self.names()})")

    def drop_selection(self):
        for key in FIELDS:
            self.type_into(key, "")
        self.press("modify")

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


def main(argv):
    if len(argv) < 3:
        print(__doc__ or "usage: atspi_dialog.py PID COMMAND [ARGUMENTS...]", file=sys.stderr)
        return 2
    command, arguments = argv[2], argv[3:]
    try:
        dialog = Dialog(int(argv[1]))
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
