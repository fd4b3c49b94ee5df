"""Reads the main dialog over AT-SPI, as a screen reader does: finds every control of
template 102, in template order, by its name and role, and checks the enabled and checked
states the dialog has without a network adapter.

With --adapter IF the dialog runs on adapter IF where nobody answers: the check waits for the
status line to say so and finds the sweep button, enabled.

With --found N IF ADDRESS the dialog runs on adapter IF (address ADDRESS) where N devices
answer: the check waits for the status line to report them and for N rows in the list."""
import sys
import time

import pyatspi

TITLE = "Network Device Netvane"

LABEL, PANEL, RADIO, TEXT, BUTTON = "label", "panel", "radio button", "text", "push button"
LIST_ROLES = ("tree", "tree table", "table", "list")

# (control number, roles, name, enabled, checked); None: not looked at. Without an adapter
# only Exit and About can be used; the radio buttons are disabled and unchecked.
TEMPLATE_102 = [
    (1036, LABEL, "Device list:", True, None),
    (1127, LIST_ROLES, "Device list:", False, None),
    (1129, "progress bar", "Progress", None, None),
    (1034, LABEL, "Protocol:", False, None),
    (1031, "combo box", "Protocol:", False, None),
    (1035, LABEL, "Network adapter:", False, None),
    (1015, "combo box", "Network adapter not found.", False, None),
    (1033, PANEL, "IPv4 settings", False, None),
    (-1, PANEL, "Use the following IP address:", None, None),
    (1132, RADIO, "Obtain an IP address automatically", False, False),
    (1133, RADIO, "Use the following IP address:", False, False),
    (1134, RADIO, "Auto", None, False),
    (1021, LABEL, "IP address:", None, None),
    (1128, PANEL, "IP address:", None, None),
    (1023, LABEL, "Subnet mask:", None, None),
    (1131, PANEL, "Subnet mask:", None, None),
    (1025, LABEL, "Default gateway:", None, None),
    (1130, PANEL, "Default gateway:", None, None),
    (-1, PANEL, "Use the following DNS server addresses:", None, None),
    (1135, RADIO, "Obtain DNS server address automatically", False, False),
    (1136, RADIO, "Use the following DNS server addresses:", False, False),
    (1027, LABEL, "Preferred DNS server:", None, None),
    (1137, PANEL, "Preferred DNS server:", None, None),
    (1029, LABEL, "Alternate DNS server:", None, None),
    (1138, PANEL, "Alternate DNS server:", None, None),
    (1032, PANEL, "IPv6 settings", None, None),
    (-1, PANEL, "Use the following IPv6 address:", None, None),
    (1139, RADIO, "Obtain an IPv6 address automatically (DHCP)", False, False),
    (1140, RADIO, "Use the following IPv6 address:", False, False),
    (1022, LABEL, "IPv6 address:", None, None),
    (1016, TEXT, "IPv6 address:", None, None),
    (1024, LABEL, "Subnet prefix length:", None, None),
    (1017, TEXT, "Subnet prefix length:", None, None),
    (1026, LABEL, "Default gateway:", None, None),
    (1020, TEXT, "Default gateway:", None, None),
    (-1, PANEL, "Use the following DNS server addresses:", None, None),
    (1144, RADIO, "Obtain DNS server address automatically", False, False),
    (1145, RADIO, "Use the following DNS server addresses:", False, False),
    (1028, LABEL, "Preferred DNS server:", None, None),
    (1018, TEXT, "Preferred DNS server:", None, None),
    (1030, LABEL, "Alternate DNS server:", None, None),
    (1019, TEXT, "Alternate DNS server:", None, None),
    (1125, BUTTON, "Enumerate", False, None),
    (1146, BUTTON, "Sweep...", False, None),
    (1126, BUTTON, "Set IP", False, None),
    (1, BUTTON, "Exit", True, None),
    (1124, BUTTON, "About", True, None),
    (1147, "status bar", "", None, None),
]

NOBODY = "No device answered on %s. Check the adapter and the firewall, or sweep the subnet."

# Captionless controls and the label that labels them (the static text before them).
LABELLED_BY = {1016: "IPv6 address:", 1017: "Subnet prefix length:", 1015: "Network adapter:",
               1128: "IP address:"}


def find_dialog(deadline):
    while time.time() < deadline:
        try:
            for app in pyatspi.Registry.getDesktop(0):
                for win in app or []:
                    if win is not None and win.name == TITLE:
                        return win
        except Exception as e:  # the bus is still coming up
            print("waiting for the accessibility bus: %s" % e)
        time.sleep(0.3)
    return None


def children(node):
    """The dialog's own children: the controls (their parts are below them)."""
    return [c for c in node if c is not None]


def labelled_by(node):
    for rel in node.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [rel.getTarget(i).name.strip() for i in range(rel.getNTargets())]
    return []


def check_with_adapter(dialog, interface):
    """The status line (a status bar named by its text) and the sweep button, after the start-up
    discovery on `interface` has found nobody (about 5 s)."""
    expected = NOBODY % interface
    deadline = time.time() + 30
    status = sweep = None
    while time.time() < deadline:
        controls = children(dialog)
        bars = [c for c in controls if c.getRoleName() == "status bar"]
        status = bars[0].name if bars else None
        sweeps = [c for c in controls
                  if c.getRoleName() == BUTTON and c.name.startswith("Sweep")]
        sweep = sweeps[0] if sweeps else None
        if status == expected and sweep is not None and \
                sweep.getState().contains(pyatspi.STATE_SENSITIVE):
            print("status line: %r; sweep button %r enabled" % (status, sweep.name))
            return 0
        time.sleep(0.3)
    print("FAIL: status line %r (expected %r); sweep button %r%s" %
          (status, expected, sweep.name if sweep else None,
           "" if sweep is None or sweep.getState().contains(pyatspi.STATE_SENSITIVE)
           else " disabled"))
    return 1


def found_text(count, interface, address):
    return "%d %s found on %s (%s)." % (count, "device" if count == 1 else "devices",
                                        interface, address)


def list_rows(controls):
    """The rows of the device list, through its table interface; None when it has none."""
    lists = [c for c in controls if c.getRoleName() in LIST_ROLES]
    if not lists:
        return None
    try:
        return lists[0].queryTable().nRows
    except NotImplementedError:
        return None


def check_found(dialog, count, interface, address):
    """The status line and the list once the start-up discovery on `interface` has listed
    `count` devices."""
    expected = found_text(count, interface, address)
    deadline = time.time() + 30
    status = rows = None
    while time.time() < deadline:
        controls = children(dialog)
        bars = [c for c in controls if c.getRoleName() == "status bar"]
        status = bars[0].name if bars else None
        rows = list_rows(controls)
        if status == expected and rows == count:
            print("status line: %r; %d rows in the list" % (status, rows))
            return 0
        time.sleep(0.3)
    print("FAIL: status line %r (expected %r); %s rows in the list (expected %d)" %
          (status, expected, rows, count))
    return 1


def main():
    dialog = find_dialog(time.time() + 30)
    if dialog is None:
        print("FAIL: no window named %r on the accessibility bus" % TITLE)
        return 1
    if len(sys.argv) == 3 and sys.argv[1] == "--adapter":
        return check_with_adapter(dialog, sys.argv[2])
    if len(sys.argv) == 5 and sys.argv[1] == "--found":
        return check_found(dialog, int(sys.argv[2]), sys.argv[3], sys.argv[4])
    controls = children(dialog)
    failures = []
    found = {}
    matched = 0
    at = 0
    for cid, roles, name, enabled, checked in TEMPLATE_102:
        roles = (roles,) if isinstance(roles, str) else roles
        match = None
        for i in range(at, len(controls)):
            c = controls[i]
            if c.getRoleName() in roles and c.name.strip() == name:
                match, at = c, i + 1
                break
        if match is None:
            failures.append("control %d: no %s named %r after the previous control" %
                            (cid, "/".join(roles), name))
            continue
        found[cid] = match
        matched += 1
        states = match.getState()
        if enabled is not None and states.contains(pyatspi.STATE_SENSITIVE) != enabled:
            failures.append("control %d %r: enabled should be %s" % (cid, name, enabled))
        if checked is not None:
            if states.contains(pyatspi.STATE_CHECKED) != checked:
                failures.append("control %d %r: checked should be %s" % (cid, name, checked))
    if 1134 in found and found[1134].getState().contains(pyatspi.STATE_SHOWING):
        failures.append("the hidden radio button 'Auto' is showing")
    for cid, label in LABELLED_BY.items():
        if cid in found and label not in labelled_by(found[cid]):
            failures.append("control %d: not labelled by %r (%r)" %
                            (cid, label, labelled_by(found[cid])))
    fields = [c.name for c in children(found[1128])] if 1128 in found else []
    for i in range(1, 5):
        if "IP address: field %d" % i not in fields:
            failures.append("no field %d in the IP address control: %r" % (i, fields))
    for f in failures:
        print("FAIL: " + f)
    print("%d of %d controls found by name and role over AT-SPI" % (matched, len(TEMPLATE_102)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
