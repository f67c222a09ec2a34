#!/usr/bin/python3
# check_module_beside_kelvolink.py NINJA BUILD_DIR KELVOLINK MODULE
# Passes when one of the commands that building kelvolink alone runs (Ninja's list of them, through
# every prerequisite) writes MODULE's copy into KELVOLINK's folder, and the copy in the tree now
# is the module as built.
import filecmp
import os
import subprocess
import sys


def main():
    ninja, build, kelvolink, module = sys.argv[1:5]
    beside = os.path.join(os.path.dirname(kelvolink), os.path.basename(module))
    commands = subprocess.run([ninja, "-C", build, "-t", "commands", os.path.relpath(kelvolink, build)],
                              check=True, capture_output=True, text=True).stdout.splitlines()
    if not any(c.rstrip().endswith(" " + beside) for c in commands):
        print(f"none of the {len(commands)} commands of kelvolink's build writes {beside}")
        return 1
    if not os.path.exists(beside) or not filecmp.cmp(beside, module, shallow=False):
        print(f"{beside} is missing or differs from {module}")
        return 1
    print(f"{beside} is made by kelvolink's build and matches the module")
    return 0


if __name__ == "__main__":
    sys.exit(main())
