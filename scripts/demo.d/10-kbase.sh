#!/usr/bin/env bash
# shows: worker threads pass a token around a ring of events
# kbase core runtime: worker threads passing a token around a ring of events.
set -euo pipefail
"$1/tools/kbasedemo/kbasedemo"
