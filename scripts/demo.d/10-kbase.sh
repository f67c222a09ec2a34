#!/usr/bin/env bash
# kbase core runtime: worker threads passing a token around a ring of events.
set -euo pipefail
"$1/tools/kbasedemo/kbasedemo"
