# Precompiled headers: the Qt and standard headers nearly every unit of a
# library includes, parsed once per library instead of once per unit. The
# test programs share one; programs and libraries of a few units would
# spend more on making one than they save.
#   arap_precompile(target ENGINE|WINDOWS|TESTS)
#   arap_precompile_like(target other)    uses other's precompiled header
option(ARAP_PCH "Precompile the headers every unit includes" ON)

set(ARAP_PCH_ENGINE
  <QString> <QStringList> <QList> <QHash> <QVariant> <QDate> <QDateTime>
  <QDomDocument> <QSqlDatabase> <QSqlQuery>
  <memory> <vector> <optional> <functional>)
set(ARAP_PCH_WINDOWS ${ARAP_PCH_ENGINE}
  <QWidget> <QDialog> <QApplication> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
  <QVBoxLayout> <QHBoxLayout> <QHeaderView> <QTableView>)
set(ARAP_PCH_TESTS ${ARAP_PCH_WINDOWS} <QTemporaryDir> <gtest/gtest.h>)

# A sanitized target compiles with other flags than a shared header made
# for the normal build, so it goes without (arap_sanitize marks it).
function(arap_precompile target kind)
  get_target_property(sanitized ${target} ARAP_SANITIZED)
  if(ARAP_PCH AND NOT sanitized)
    target_precompile_headers(${target} PRIVATE ${ARAP_PCH_${kind}})
  endif()
endfunction()

function(arap_precompile_like target other)
  get_target_property(sanitized ${target} ARAP_SANITIZED)
  if(ARAP_PCH AND NOT sanitized)
    target_precompile_headers(${target} REUSE_FROM ${other})
  endif()
endfunction()
