#!/usr/bin/env python3
"""protoc compiles every schema of common/proto without a warning: a schema without its syntax
line or with an import it does not use makes protoc print one into every build.

Usage: check_protoc_quiet.py <protoc> <schema folder> <protobuf include folder>
"""
import glob
import os
import subprocess
import sys
import tempfile

protoc, schemas, include = sys.argv[1:4]
# Imports that a schema declares without using: the files' import lists are part of their
# descriptors (the schema-walk tables check them), so these stay and their one warning is expected.
DECLARED_UNUSED = {
    'kelvomessages_unified_base.proto': ['Import kelvomessages_base.proto is unused.'],
    'kelvomessages_storebrowse.proto': ['Import kelvomessages_base.proto is unused.'],
}
noisy = []
with tempfile.TemporaryDirectory(prefix='kl-protoc-') as out:
    for path in sorted(glob.glob(os.path.join(schemas, '*.proto'))):
        run = subprocess.run([protoc, '--cpp_out=' + out, '-I', schemas, '-I', include, path],
                             capture_output=True, text=True)
        lines = (run.stdout + run.stderr).strip().splitlines()
        allowed = DECLARED_UNUSED.get(os.path.basename(path), [])
        said = '\n'.join(l for l in lines if not any(l.endswith(a) for a in allowed)).strip()
        if run.returncode != 0 or said:
            noisy.append('%s (exit %d):\n%s' % (os.path.basename(path), run.returncode, said))
for n in noisy:
    print(n)
if noisy:
    print('%d schemas make protoc print something' % len(noisy))
    sys.exit(1)
print('protoc compiles every schema silently')
