#!/usr/bin/env bash
# Refreshes the shell's translation catalogues (assets/shell/translations/shell_<locale>.ts, one
# per UI locale) from the texts the shell's sources hand to Qt's translator. Existing
# translations are kept; a new text enters every catalogue as unfinished, for a translator to
# fill in (Qt Linguist, or by hand); a text gone from the sources leaves the catalogues.
#
#   scripts/update-translations.sh             refresh every catalogue
#   scripts/update-translations.sh --extract F write the sources' texts alone into F (a .ts
#                                              file with no translations) and change nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${KL_SKIP_INSTALL_DEPS:-}" ] || ./scripts/install-deps.sh

# The UI locales: a catalogue for each, built into the program as :/translations/shell_<locale>.qm.
LOCALES=(bg_BG cs_CZ da_DK de_DE el_GR en_US es_ES es_MX fi_FI fr_FR hu_HU id_ID it_IT ja_JP ko_KR
         ms_MY nb_NO nl_NL pl_PL pt_BR pt_PT ro_RO ru_RU sv_SE th_TH tr_TR uk_UA vi_VN zh_CN zh_TW)
CATALOGUES=assets/shell/translations

LUPDATE=/usr/lib/qt6/bin/lupdate
[ -x "$LUPDATE" ] || LUPDATE=$(command -v lupdate)

# Run from the tree's root, so that the sources' includes ("shell/...") resolve. KL_TR_NOOP is
# the shell's Qt-free twin of QT_TRANSLATE_NOOP (shell/core/translatable.h). No source
# locations are stored: a text that moves does not touch 30 files.
lupdate_shell() {
  "$LUPDATE" -silent -I . -recursive -no-obsolete -locations none -no-ui-lines \
    -tr-function-alias QT_TRANSLATE_NOOP+=KL_TR_NOOP -source-language en_US shell "$@"
}

if [ "${1:-}" = "--extract" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 [--extract OUT.ts]" >&2; exit 2; }
  lupdate_shell -target-language en_US -ts "$2"
  exit 0
fi

for locale in "${LOCALES[@]}"; do
  lupdate_shell -target-language "$locale" -ts "$CATALOGUES/shell_$locale.ts"
done
echo "update-translations: ${#LOCALES[@]} catalogues refreshed in $CATALOGUES"
