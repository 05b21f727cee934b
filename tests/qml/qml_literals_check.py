#!/usr/bin/env python3
"""Keeps the app's QML on the theme: fails on a raw font size, a colour
literal, a literal spacing, margin, padding or radius, or a colour read
through `TamselTheme.theme`, unless the allow-list names the line.

Usage: qml_literals_check.py --root <app dir> --allow <allow-list>
       qml_literals_check.py --self-test

Allow-list lines: `<path glob> :: <text of the line> :: <reason>`, paths
relative to the repository root. In the `[pending sweep]` section the text
may be `*` (every line of the matching files) and the reason may be left out;
it never allows `TamselTheme.theme`, which is gone from the theme.
A `[fixed]` entry that matches no line fails the check, so the list stays
true.
"""

import argparse
import fnmatch
import pathlib
import re
import sys
import tempfile

MEASURE_PROPERTY = re.compile(
    r'\b(\w*[sS]pacing|\w*[mM]argins?|\w*[pP]adding|\w*[rR]adius|\w*[iI]nset)\s*:(?!:)(?P<rhs>.*)$')
FONT_PROPERTY = re.compile(r'\b(pixelSize|pointSize)\s*:(?P<rhs>.*)$')
COLOUR_PROPERTY = re.compile(r'(\b\w*[cC]olor\s*:|\bproperty\s+color\b)(?P<rhs>.*)$')
COLOUR_CALL = re.compile(
    r'\b(?:TamselTheme\.(?:withAlpha|inkFor|fillFor|readableOn)|Qt\.(?:darker|lighter|tint|alpha))\s*\((?P<rhs>.*)$')
COLOUR_CONSTRUCTOR = re.compile(r'\bQt\.(rgba|rgb|hsla|hsl|hsva|hsv|color)\s*\(')
HEX_COLOUR = re.compile(r'^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$')
OLD_WAY = re.compile(r'\bTamselTheme\.theme\b')
OLD_WAY_FAULT = 'colour read through TamselTheme.theme (use TamselTheme.tms)'
# A number that is not part of a name or a member access.
NUMBER = re.compile(r'(?<![\w.])(\d+(?:\.\d*)?|\.\d+)(?![\w.])')


def split_code(line):
    """The line's code with each string literal replaced by `"s<index>"`, and
    the literals; a `//` comment is dropped."""
    code, strings, i, quote, current = [], [], 0, None, []
    while i < len(line):
        c = line[i]
        if quote:
            if c == '\\' and i + 1 < len(line):
                current.append(line[i + 1])
                i += 2
                continue
            if c == quote:
                code.append('"s%d"' % len(strings))
                strings.append(''.join(current))
                quote, current = None, []
            else:
                current.append(c)
            i += 1
            continue
        if c in '"\'`':
            quote = c
        elif line.startswith('//', i):
            break
        else:
            code.append(c)
        i += 1
    return ''.join(code), strings


def statement(rhs):
    """The right-hand side up to the next `;`."""
    return rhs.split(';', 1)[0]


def strings_in(rhs, strings):
    return [strings[int(i)] for i in re.findall(r'"s(\d+)"', statement(rhs))]


def literal_numbers(expression):
    """Numbers other than 0 that are not a factor after `*` or `/`: a ratio
    of a measure is fine, a measure written as a number is not."""
    found = []
    expression = statement(expression)
    for match in NUMBER.finditer(expression):
        if float(match.group(1)) == 0:
            continue
        before = expression[:match.start()].rstrip()
        if before.endswith(('*', '/')):
            continue
        found.append(match.group(1))
    return found


def findings(line):
    """What is wrong with one line of QML, as short texts."""
    code, strings = split_code(line)
    problems = []
    if OLD_WAY.search(code):
        problems.append(OLD_WAY_FAULT)
    match = FONT_PROPERTY.search(code)
    if match and literal_numbers(match.group('rhs')):
        problems.append('raw font size (use a TamselText role or TamselTheme.metrics.font*)')
    match = MEASURE_PROPERTY.search(code)
    if match and not FONT_PROPERTY.search(code) and literal_numbers(match.group('rhs')):
        problems.append('literal %s (use TamselTheme.metrics)' % match.group(1))
    if COLOUR_CONSTRUCTOR.search(code):
        problems.append('colour made from numbers (use a colour of TamselTheme.tms)')
    if any(HEX_COLOUR.match(s.strip()) for s in strings):
        problems.append('hex colour (use a colour of TamselTheme.tms)')
    else:
        named = [s for m in (COLOUR_PROPERTY.search(code), COLOUR_CALL.search(code)) if m
                 for s in strings_in(m.group('rhs'), strings)]
        if any(s.strip() and s.strip() != 'transparent' for s in named):
            problems.append('named colour (use a colour of TamselTheme.tms)')
    return problems


class AllowList:
    def __init__(self, path):
        self.fixed, self.pending = [], []
        section = None
        for number, raw in enumerate(pathlib.Path(path).read_text(encoding='utf-8').splitlines(), 1):
            text = raw.strip()
            if not text or text.startswith('#'):
                continue
            if text in ('[fixed]', '[pending sweep]'):
                section = text
                continue
            parts = [p.strip() for p in text.split('::')]
            if section is None or len(parts) not in (2, 3) or not parts[0] or not parts[1]:
                raise SystemExit('%s:%d: not an allow-list entry: %s' % (path, number, raw))
            glob, content = parts[0], parts[1]
            reason = parts[2] if len(parts) == 3 else ''
            if section == '[fixed]':
                if not reason or content == '*':
                    raise SystemExit('%s:%d: a fixed entry names its line and gives a reason' % (path, number))
                self.fixed.append({'glob': glob, 'content': content, 'where': '%s:%d' % (path, number), 'used': 0})
            else:
                self.pending.append({'glob': glob, 'content': content, 'used': 0})

    def allows(self, relative, line, problem):
        entries = self.fixed + (self.pending if problem != OLD_WAY_FAULT else [])
        for entry in entries:
            if fnmatch.fnmatch(relative, entry['glob']) and (entry['content'] == '*' or entry['content'] in line):
                entry['used'] += 1
                return True
        return False


def check(root, allow):
    """The faults under `root`, and how many pending-sweep entries allowed one."""
    repo = root.parent
    faults = []
    for path in sorted(root.rglob('*.qml')):
        relative = path.relative_to(repo).as_posix()
        for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
            faults.extend('%s:%d: %s\n    %s' % (relative, number, p, line.strip())
                          for p in findings(line) if not allow.allows(relative, line, p))
    faults.extend('%s: allows nothing any more; remove it' % e['where'] for e in allow.fixed if not e['used'])
    return faults, sum(1 for e in allow.pending if e['used'])


# Each line of QML and whether the check stops it.
SELF_TEST = [
    ('font.pixelSize: 14', True),
    ('font.pixelSize: Math.round(15 * TamselTheme.textScale)', True),
    ('font.pixelSize: wide ? 16 : 14', True),
    ('font.pixelSize: Math.round(TamselTheme.metrics.fontLead * TamselTheme.textScale)', False),
    ('font.pixelSize: size', False),
    ('{ serif: true, pixelSize: 40 }', True),
    ('spacing: 8', True),
    ('spacing: 0', False),
    ('spacing: TamselTheme.metrics.spacingS', False),
    ('anchors.topMargin: 2', True),
    ('anchors.bottomMargin: -TamselTheme.metrics.shadowOffsetS', False),
    ('Layout.leftMargin: wide ? 24 : 16', True),
    ('leftPadding: 12', True),
    ('padding: 0', False),
    ('radius: height / 2', False),
    ('radius: 12', True),
    ('property real radius: 100', True),
    ('font.letterSpacing: 1.4', True),
    ('radius: TamselTheme.metrics.radiusCard', False),
    ('x: 12; width: 40', False),
    ('color: "#1F4A2A"', True),
    ("color: run.locked ? '#4a1f1f' : TamselTheme.tms.background", True),
    ('readonly property color rightFill: "#1f4a2a"', True),
    ('color: Qt.rgba(1, 0.3, 0.3, 0.2)', True),
    ('color: Qt.hsla(0.3, 0.5, 0.5, 1)', True),
    ('color: "white"', True),
    ('border.color: cond ? "black" : TamselTheme.tms.text', True),
    ('color: TamselTheme.withAlpha("#000000", 110)', True),
    ('color: TamselTheme.withAlpha("black", 40)', True),
    ('color: hovered ? TamselTheme.tms.track : "transparent"', False),
    ('color: TamselTheme.withAlpha(TamselTheme.tms.shadow, 22)', False),
    ('color: Qt.darker(TamselTheme.tms.buttonFill, 1.12)', False),
    ('color: TamselTheme.theme.buttonFill', True),
    ('readonly property var th: TamselTheme.theme', True),
    ('text: "#1 in the league"', False),
    ('text: "Spacing: 8 points"', False),
    ('name: "white"', False),
    ('// spacing: 8 was the old value', False),
    ('spacing: TamselTheme.metrics.spacingS // not 8', False),
    ('source: "qrc:/x.svg"; color: TamselTheme.tms.text', False),
    ('color: "red"; text: "x"', True),
    ('spacing: TamselTheme.metrics.spacingS; width: 120', False),
]


# An allow-list over one file and the faults that remain.
ALLOW_CASES = [
    ('nothing allowed', '[fixed]\n', 3),
    ('one line fixed', '[fixed]\napp/widgets/A.qml :: radius: 12 :: drawn to a fixed size\n', 2),
    ('a fixed entry that allows nothing', '[fixed]\napp/widgets/A.qml :: radius: 99 :: gone\n', 4),
    ('a whole file pending, but not the removed way in', '[pending sweep]\napp/widgets/*.qml :: *\n', 1),
    ('pending for another folder', '[pending sweep]\napp/screens/*.qml :: *\n', 3),
]
ALLOW_FIXTURE = 'Rectangle {\n    spacing: 8\n    radius: 12\n    color: TamselTheme.theme.buttonFill\n}\n'


def count_faults(allow_text):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder) / 'app'
        (root / 'widgets').mkdir(parents=True)
        (root / 'widgets' / 'A.qml').write_text(ALLOW_FIXTURE, encoding='utf-8')
        allow = pathlib.Path(folder) / 'allow.txt'
        allow.write_text(allow_text, encoding='utf-8')
        return len(check(root, AllowList(allow))[0])


def self_test():
    wrong = [(line, stops) for line, stops in SELF_TEST if bool(findings(line)) != stops]
    for line, stops in wrong:
        print('%s: expected %s' % (line, 'a fault' if stops else 'no fault'))
    for name, allow_text, expected in ALLOW_CASES:
        got = count_faults(allow_text)
        if got != expected:
            wrong.append(name)
            print('%s: %d fault(s), expected %d' % (name, got, expected))
    total = len(SELF_TEST) + len(ALLOW_CASES)
    print('%d of %d cases as expected' % (total - len(wrong), total))
    return 1 if wrong else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root')
    parser.add_argument('--allow')
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.root or not args.allow:
        parser.error('--root and --allow are needed')
    faults, pending = check(pathlib.Path(args.root).resolve(), AllowList(args.allow))
    for fault in faults:
        print(fault)
    print('%d fault(s); %d pending-sweep entr%s still in use'
          % (len(faults), pending, 'y' if pending == 1 else 'ies'))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
