# Build rules shared by the program's own targets (libraries, program, tests,
# benchmarks, tools): warnings as errors, and precompiled standard and Qt
# headers, which most sources include and which cost most of the compile time.
#
#   gujia_project_target(<target> [PCH core|widgets|tests | REUSE <target>] [UNOPTIMISED])
#
# UNOPTIMISED compiles the target's own code without optimisation: test code
# drives the optimised libraries and gains nothing from optimising itself,
# while optimising it costs a third of its compile time.

option(GUJIA_WERROR "Treat warnings of the project's own code as errors" ON)

set(GUJIA_PCH_core
  <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <set>
  <string> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTextStream> <QVariant>)
set(GUJIA_PCH_widgets ${GUJIA_PCH_core}
  <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog>
  <QGridLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMenu>
  <QMessageBox> <QPushButton> <QRadioButton> <QSplitter> <QTabWidget>
  <QTableView> <QTextEdit> <QToolBar> <QToolButton> <QTreeWidget> <QWidget>)
set(GUJIA_PCH_tests ${GUJIA_PCH_widgets} <gtest/gtest.h> <gmock/gmock.h> <QTest>)

function(gujia_project_target target)
  cmake_parse_arguments(ARG "UNOPTIMISED" "PCH;REUSE" "" ${ARGN})
  if(GUJIA_WERROR)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  endif()
  if(ARG_UNOPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(ARG_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE})
  elseif(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${GUJIA_PCH_${ARG_PCH}})
  endif()
endfunction()
