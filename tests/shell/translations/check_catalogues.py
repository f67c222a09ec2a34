#!/usr/bin/env python3
"""The shell's translation catalogues against the texts its sources hand to the translator.

check_catalogues.py ROOT LOCALE   extracts the sources' texts with lupdate (through
    scripts/update-translations.sh --extract, the same extraction that refreshes the
    catalogues) and fails when assets/shell/translations/shell_LOCALE.ts lacks one of them, leaves
    one unfinished or empty, drops or invents a placeholder (%1 ...), or names another language.
check_catalogues.py --self-test   the comparison on small planted catalogues: each planted
    fault is reported, a complete catalogue is not.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r'%(\d+)')


def read_messages(root):
    """(context, source) -> (translation text, translation type) of a parsed .ts document."""
    messages = {}
    for context in root.iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            translation = message.find('translation')
            text = translation.text or '' if translation is not None else ''
            kind = translation.get('type', '') if translation is not None else 'missing'
            messages[(name, message.findtext('source'))] = (text, kind)
    return messages


def problems(sources, catalogue_root, locale):
    """Every fault of the catalogue against the extracted sources, one line each."""
    found = []
    language = catalogue_root.get('language')
    if language != locale:
        found.append(f'the catalogue names language {language!r}, not {locale!r}')
    catalogue = read_messages(catalogue_root)
    for (context, source) in sorted(sources):
        where = f'{context}: {source!r}'
        if (context, source) not in catalogue:
            found.append(f'missing {where}')
            continue
        text, kind = catalogue[(context, source)]
        if kind in ('unfinished', 'vanished', 'obsolete') or not text.strip():
            found.append(f'not translated {where}')
        elif sorted(PLACEHOLDER.findall(text)) != sorted(PLACEHOLDER.findall(source)):
            found.append(f'placeholders differ in {where}: {text!r}')
    return found


def extract_sources(tree_root):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, 'sources.ts')
        env = dict(os.environ, KL_SKIP_INSTALL_DEPS='1')
        subprocess.run([os.path.join(tree_root, 'scripts', 'update-translations.sh'), '--extract', out],
                       check=True, env=env)
        return set(read_messages(ET.parse(out).getroot()))


def check(tree_root, locale):
    sources = extract_sources(tree_root)
    if len(sources) < 100:
        print(f'only {len(sources)} texts extracted from the sources: the extraction is broken')
        return 1
    path = os.path.join(tree_root, 'assets', 'shell', 'translations', f'shell_{locale}.ts')
    if not os.path.exists(path):
        print(f'no catalogue {path}')
        return 1
    found = problems(sources, ET.parse(path).getroot(), locale)
    for line in found:
        print(f'shell_{locale}.ts: {line}')
    print(f'shell_{locale}.ts: {len(sources) - len(found)} of {len(sources)} texts translated')
    return 1 if found else 0


def self_test():
    sources = {('CPanelMain', 'Start Playing'), ('CPanelConnect', 'Connecting to %1')}

    def catalogue(language, *messages):
        body = ''.join(f'<context><name>{c}</name><message><source>{s}</source>{t}</message></context>'
                       for c, s, t in messages)
        return ET.fromstring(f'<TS version="2.1" language="{language}">{body}</TS>')

    good = ('CPanelMain', 'Start Playing', '<translation>Jetzt spielen</translation>')
    connecting = ('CPanelConnect', 'Connecting to %1', '<translation>Verbindung zu %1</translation>')
    cases = [
        ('complete', catalogue('de_DE', good, connecting), 0),
        ('a text missing', catalogue('de_DE', good), 1),
        ('a text in another context only', catalogue('de_DE', good, ('CPanelMain', 'Connecting to %1', '<translation>x %1</translation>')), 1),
        ('unfinished', catalogue('de_DE', ('CPanelMain', 'Start Playing', '<translation type="unfinished">Jetzt spielen</translation>'), connecting), 1),
        ('empty', catalogue('de_DE', ('CPanelMain', 'Start Playing', '<translation></translation>'), connecting), 1),
        ('placeholder dropped', catalogue('de_DE', good, ('CPanelConnect', 'Connecting to %1', '<translation>Verbindung</translation>')), 1),
        ('placeholder invented', catalogue('de_DE', good, ('CPanelConnect', 'Connecting to %1', '<translation>%1 %2</translation>')), 1),
        ('other language', catalogue('fr_FR', good, connecting), 1),
    ]
    failed = 0
    for name, root, expected in cases:
        got = len(problems(sources, root, 'de_DE'))
        if got != expected:
            print(f'self-test {name}: {got} problems, expected {expected}')
            failed += 1
    return 1 if failed else 0


if __name__ == '__main__':
    if sys.argv[1:] == ['--self-test']:
        sys.exit(self_test())
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(sys.argv[1], sys.argv[2]))
