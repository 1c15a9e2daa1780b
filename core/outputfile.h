// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way the programs write a file. The target is checked before any work
// (only a regular file or a free name is written; never a device, pipe, socket
// or folder, never one of the job's own input files), the new contents go to a
// file beside it and replace the old one in one step, with its permissions.
// "-" is standard output.

#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// Who picked the name: a name the user typed or chose writes through a
// symbolic link to its target, as editors do; a name the program made up
// itself (beside an input, a numbered name, the autosave) never follows one.
enum class OutputName { Chosen, Made };

class OutputFile {
public:
    explicit OutputFile(const QString &path, OutputName name = OutputName::Chosen);
    ~OutputFile(); // a file not committed is thrown away
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Files the job reads; the output may be none of them (compared by device
    // and inode, so another name or a hard link is caught too).
    void setInputs(const QStringList &paths) { m_inputs = paths; }
    void addInputs(const QStringList &paths) { m_inputs += paths; }

    // A character device or named pipe the user named (a label printer's port,
    // a pipe to a socket) is then written into as it is: never replaced,
    // renamed or removed, and what was written stays written. Regular files are
    // still replaced in one step; folders, sockets, block devices and names
    // the program made itself stay refused.
    void allowPrinterPort(bool on = true) { m_port = on; }
    // After open(): the output goes straight into a device or pipe.
    bool writesIntoPort() const { return m_intoPort; }

    bool isStdout() const { return m_path == QLatin1String("-"); }
    // The file that is written: the path with a chosen name's links followed.
    QString targetPath() const;

    // Why the target cannot be written (one German sentence), empty when it can.
    // Touches nothing.
    QString check() const;

    // check(), then a new file beside the target (or standard output).
    bool open();
    // Where the contents go after open(); its errorString() is German.
    QIODevice *device() const;
    bool write(const QByteArray &bytes);
    // Flushes, syncs and puts the new file in place. False with errorString().
    bool commit();
    void cancel();
    // open(), the image in format ("BMP", "PNG"), commit().
    bool writeImage(const QImage &image, const char *format);
    // The reason of the last failure, never empty after one.
    QString errorString() const { return m_error; }

private:
    class Device;
    bool fail(const QString &why);
    bool openPort();

    QString m_path;
    OutputName m_name;
    QStringList m_inputs;
    bool m_port = false;
    bool m_intoPort = false;
    QString m_final, m_temp;
    std::unique_ptr<Device> m_device;
    QString m_error;
};

// Writes bytes through OutputFile in one call. On failure *error is the reason.
bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error,
                     OutputName name = OutputName::Chosen, const QStringList &inputs = {});

// A system error number as a German sentence; for errors without a German text
// of ours, the system's own words in brackets.
QString systemErrorText(int errnum);

// Ends a command-line program's output: flushes standard output and, when
// anything written to it was lost (a full disk, a closed pipe), says so on
// stderr as "program: reason" and gives 2; else status.
int finishStandardOutput(const char *program, int status);
// Lets a write to a closed pipe fail with an error instead of ending the process.
void ignoreBrokenPipe();
