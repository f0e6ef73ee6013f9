#!/usr/bin/env python3
"""The layering checker on small trees: each case is a tree that is clean
apart from the files it adds, and the offences the checker must name."""
import importlib.machinery
import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layers")

loader = importlib.machinery.SourceFileLoader("check_layers", SCRIPT)
spec = importlib.util.spec_from_loader("check_layers", loader)
check_layers = importlib.util.module_from_spec(spec)
loader.exec_module(check_layers)

# A tree that keeps every rule: engine below windows, platform below the rest.
CLEAN = {
    "src/platform/db/Db.h": '#include <QString>\n#include <QtSql/QSqlDatabase>\n',
    "src/platform/suite/Login.h": '#include "platform/db/Db.h"\n',
    "src/platform/ui/Grid.h": '#include <QWidget>\n#include "platform/db/Db.h"\n',
    "src/platform/print/Print.cpp": '#include <QPrinter>\n#include "platform/ui/Grid.h"\n',
    "src/shell/Lookups.h": '#include "platform/suite/Login.h"\n',
    "src/shell/windows/Main.cpp": '#include <QtWidgets>\n#include "shell/Lookups.h"\n#include "platform/ui/Grid.h"\n',
    "src/documents/windows/Card.cpp": '#include "shell/windows/Main.h"\n',
    "src/shell/windows/Main.h": '#include <QDialog>\n',
    "apps/desk/main.cpp": '#include <QApplication>\n#include "Options.h"\n#include "documents/windows/Card.h"\n',
    "apps/desk/Options.h": '#include <QString>\n',
    "src/documents/windows/Card.h": '#include "shell/Lookups.h"\n',
}

QT = {
    "QtCore": ["QString"],
    "QtSql": ["QSqlDatabase"],
    "QtGui": ["QColor", "QPainter", "qpainter.h"],
    "QtWidgets": ["QWidget", "QDialog", "QApplication"],
    "QtPrintSupport": ["QPrinter"],
}

CASES = [
    # (name, files added, how many offences, and the (file:line, words) each
    # must show; a cycle is one offence listing every include of the ring)
    ("clean", {}, 0, []),
    ("engine includes a widget", {"src/shell/Amounts.cpp": '#include <QString>\n#include <QWidget>\n'},
     1, [("src/shell/Amounts.cpp:2", "QtWidgets")]),
    ("engine includes a gui header by module path", {"src/platform/db/Money.cpp": '#include <QtGui/QColor>\n'},
     1, [("src/platform/db/Money.cpp:1", "QtGui")]),
    ("engine includes a gui header in lower case", {"src/platform/db/Money.cpp": '#  include <qpainter.h>\n'},
     1, [("src/platform/db/Money.cpp:1", "QtGui")]),
    ("engine includes the printing module", {"src/shell/Print.h": '#include <QtPrintSupport>\n'},
     1, [("src/shell/Print.h:1", "QtPrintSupport")]),
    ("engine includes a windows header", {"src/shell/Refer.cpp": '#include "shell/windows/Main.h"\n'},
     2, [("src/shell/Refer.cpp:1", "window code"), ("src/shell/Refer.cpp:1", "src/shell <-> src/shell/windows")]),
    ("engine includes a window layer", {"src/platform/docsvc/Svc.cpp": '#include "platform/ui/Grid.h"\n'},
     1, [("src/platform/docsvc/Svc.cpp:1", "window code")]),
    ("platform includes the shell", {"src/platform/suite/Pub.cpp": '#include "shell/Lookups.h"\n'},
     2, [("src/platform/suite/Pub.cpp:1", "outside src/platform"), ("src/shell/Lookups.h:1", "src/platform/suite <-> src/shell")]),
    ("platform includes a subsystem", {"src/platform/gl/Gl.cpp": '#include "documents/Rules.h"\n',
                                        "src/documents/Rules.h": '#include <QString>\n'},
     1, [("src/platform/gl/Gl.cpp:1", "outside src/platform")]),
    ("two folders include each other", {"src/platform/gl/Cal.h": '#include "platform/suite/Login.h"\n',
                                        "src/platform/suite/Sys.cpp": '\n#include "platform/gl/Cal.h"\n'},
     2, [("src/platform/gl/Cal.h:1", "src/platform/gl <-> src/platform/suite"),
      ("src/platform/suite/Sys.cpp:2", "src/platform/gl <-> src/platform/suite"),
      ("src/platform/suite/Sys.cpp:2", "the suite's stand-ins include the general ledger's")]),
    # The ring's way into src/shell is itself an engine including the shell.
    ("three folders in a ring", {"src/settings/Opt.h": '#include "vouchers/Make.h"\n',
                                 "src/vouchers/Make.h": '#include "shell/Lookups.h"\n',
                                 "src/shell/Guard.cpp": '#include "settings/Opt.h"\n'},
     3, [("src/settings/Opt.h:1", "src/settings <-> src/shell <-> src/vouchers"),
      ("src/shell/Guard.cpp:1", "src/shell includes a subsystem engine"),
      ("src/shell/Guard.cpp:1", "src/settings <-> src/shell <-> src/vouchers"),
      ("src/vouchers/Make.h:1", "src/settings <-> src/shell <-> src/vouchers"),
      ("src/vouchers/Make.h:1", "engine code includes src/shell")]),
    ("an engine folder includes the shell", {"src/posting/Post.cpp": '#include "shell/Lookups.h"\n'},
     1, [("src/posting/Post.cpp:1", "engine code includes src/shell")]),
    ("a new engine folder includes the shell", {"src/writeoff/Hx.h": '#include "shell/Lookups.h"\n'},
     1, [("src/writeoff/Hx.h:1", "engine code includes src/shell")]),
    ("engines call the installed session", {"src/vouchers/Make.cpp": '// not CurrentSession() here\n'
                                                                      'void f() { auto s = CurrentSession(); }\n',
                                            "src/platform/gl/Gl.cpp": 'Session s = arap::CurrentSession ();\n'},
     2, [("src/vouchers/Make.cpp:2", "calls CurrentSession()"), ("src/platform/gl/Gl.cpp:1", "calls CurrentSession()")]),
    ("a base layer reads the suite", {"src/platform/lookups/Agio.cpp": '#include "platform/suite/Login.h"\n'},
     1, [("src/platform/lookups/Agio.cpp:1", "base layer of src/platform includes a layer above it")]),
    ("the suite reads the general ledger", {"src/platform/suite/Pub.cpp": '#include "platform/gl/Accounts.h"\n',
                                            "src/platform/gl/Accounts.h": '#include "platform/db/Db.h"\n'},
     1, [("src/platform/suite/Pub.cpp:1", "the suite's stand-ins include the general ledger's")]),
    ("the shell reads a ledger engine", {"src/shell/Sheet.h": '#include "ledgers/Sink.h"\n',
                                         "src/ledgers/Sink.h": '#include <QString>\n'},
     1, [("src/shell/Sheet.h:1", "src/shell includes a subsystem engine")]),
    ("the shell calls voucher making, the base layers one another",
     {"src/shell/Vouchers.h": '#include "vouchers/Make.h"\n', "src/vouchers/Make.h": '#include <QString>\n',
      "src/platform/lookups/Names.cpp": '#include "platform/db/Db.h"\n#include "platform/session/S.h"\n',
      "src/platform/session/S.h": '#include "platform/db/Db.h"\n',
      "src/platform/gl/Gl.cpp": '#include "platform/suite/Login.h"\n'},
     0, []),
    ("the shell and its windows may", {"src/shell/Amounts.cpp": 'Session s = CurrentSession();\n',
                                       "src/posting/windows/List.cpp": '#include "shell/Lookups.h"\n'
                                                                       'Session s = CurrentSession();\n'},
     0, []),
]


def write(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.qt = os.path.join(self.tmp.name, "qt")
        write(self.qt, {f"{module}/{name}": "" for module, names in QT.items() for name in names})

    def tearDown(self):
        self.tmp.cleanup()

    def test_each_offence_names_its_file_line_and_rule(self):
        for name, added, count, expected in CASES:
            with self.subTest(name):
                root = os.path.join(self.tmp.name, name.replace(" ", "_"))
                write(root, {**CLEAN, **added})
                problems = check_layers.check(root, self.qt)
                self.assertEqual(len(problems), count, "\n".join(problems))
                for where, words in expected:
                    self.assertTrue(any(where + ":" in p and words in p for p in problems),
                                    f"{where} / {words} not in:\n" + "\n".join(problems))

    def test_the_command_fails_with_the_offending_include(self):
        root = os.path.join(self.tmp.name, "tree")
        write(root, {**CLEAN, "src/shell/Amounts.cpp": '#include <QDialog>\n'})
        out = io.StringIO()
        with redirect_stdout(out):
            rc = check_layers.main(["--qt-headers", self.qt, root])
        self.assertEqual(rc, 1)
        self.assertIn("src/shell/Amounts.cpp:1: #include <QDialog>", out.getvalue())
        write(root, {"src/shell/Amounts.cpp": '#include <QString>\n'})
        with redirect_stdout(io.StringIO()):
            self.assertEqual(check_layers.main(["--qt-headers", self.qt, root]), 0)

    def test_an_engine_including_the_shell_fails_until_it_is_removed(self):
        root = os.path.join(self.tmp.name, "engine")
        write(root, {**CLEAN, "src/posting/Marks.cpp": '#include "platform/db/Db.h"\n#include "shell/Lookups.h"\n'})
        out = io.StringIO()
        with redirect_stdout(out):
            rc = check_layers.main(["--qt-headers", self.qt, root])
        self.assertEqual(rc, 1)
        self.assertIn('src/posting/Marks.cpp:2: #include "shell/Lookups.h": engine code includes src/shell',
                      out.getvalue())
        write(root, {"src/posting/Marks.cpp": '#include "platform/db/Db.h"\n'})
        with redirect_stdout(io.StringIO()):
            self.assertEqual(check_layers.main(["--qt-headers", self.qt, root]), 0)


if __name__ == "__main__":
    unittest.main()
