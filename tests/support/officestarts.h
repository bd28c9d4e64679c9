#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QTemporaryDir>

// LibreOffice starts take seconds, minutes on a loaded machine: a test case that starts it must run
// in the "office" ctest entry, where only cases whose name says "LibreOffice" go. This listener puts
// a counting stand-in first in PATH and fails any other case that started LibreOffice, itself or
// through a program it ran.
class OfficeStarts : public ::testing::EmptyTestEventListener
{
public:
    // Null when LibreOffice is not installed (nothing to count).
    static std::unique_ptr<OfficeStarts> install();

    void OnTestEnd(const ::testing::TestInfo &test) override;

private:
    explicit OfficeStarts(std::unique_ptr<QTemporaryDir> folder);
    qint64 starts() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_counter;
    qint64 m_seen = 0; // starts accounted for by the cases before
};
