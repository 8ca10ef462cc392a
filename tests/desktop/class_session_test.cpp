// A player's class session on disk: where it is kept, that only the user may
// read it, and that a broken one is told in one line and left alone.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "desktop/class/class_session_file.h"

using namespace tuvo;
using namespace tuvo::desktop;

namespace {

const std::string kSecret = "0123456789abcdef0123456789abcdef";

classroom::Session Sample() {
  return {"http://127.0.0.1:5984", "c0123456789abcdef01234567", "k0123456789abcdef01234567", kSecret,
          "00112233aabbccdd", 2, 7, std::nullopt};
}

unsigned ModeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

}  // namespace

class ClassSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
  }

  void isKeptForTheUserAlone() {
    const QString path = ClassSessionPath(QStringLiteral("/data/tuvo/players/Zo\u00eb"));
    QCOMPARE(path, m_dir->filePath(QStringLiteral("config/tuvo/class/Zo\u00eb.session")));
    QCOMPARE(LoadClassSession(path).problem, QString());  // none yet, and nothing wrong
    QVERIFY(!LoadClassSession(path).session);

    QString problem;
    QVERIFY2(SaveClassSession(path, Sample(), &problem), qPrintable(problem));
    QCOMPARE(ModeOf(path), 0600u);
    QCOMPARE(ModeOf(QFileInfo(path).absolutePath()), 0700u);
    const ClassSessionLoad load = LoadClassSession(path);
    QVERIFY(load.session);
    QVERIFY(*load.session == Sample());

    // A file made readable by others is made the user's alone on the next save.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    classroom::Session later = Sample();
    later.cursor = 9;
    QVERIFY(SaveClassSession(path, later, &problem));
    QCOMPARE(ModeOf(path), 0600u);
    QCOMPARE(LoadClassSession(path).session->cursor, 9u);
  }

  void aBrokenOneIsToldInOneLine() {
    const QString path = ClassSessionPath(QStringLiteral("Anna"));
    QString problem;
    QVERIFY(SaveClassSession(path, Sample(), &problem));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray text = file.readAll();
    file.resize(0);
    file.write(text.left(text.size() / 2));  // cut short
    file.close();
    ClassSessionLoad load = LoadClassSession(path);
    QVERIFY(!load.session);
    QVERIFY2(load.problem.contains(path) && load.problem.contains(QStringLiteral("is broken: it is not JSON")),
             qPrintable(load.problem));
    QVERIFY(!load.problem.contains(QLatin1Char('\n')));
    QVERIFY(!load.problem.contains(QString::fromStdString(kSecret.substr(0, 8))));

    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));  // a folder where the file should be
    load = LoadClassSession(path);
    QVERIFY(!load.session);
    QVERIFY2(load.problem.contains(QStringLiteral("is not a regular file")), qPrintable(load.problem));
    QVERIFY(!SaveClassSession(path, Sample(), &problem));
    QVERIFY2(problem.contains(QStringLiteral("cannot be written")), qPrintable(problem));
  }

  // The class's lists kept for a start without the server: only checked
  // lists come back, and a broken file gives none.
  void theListsAreKeptBesideTheSession() {
    const QString path = ClassListsPath(ClassSessionPath(QStringLiteral("Anna")));
    QCOMPARE(path, m_dir->filePath(QStringLiteral("config/tuvo/class/Anna.lists")));
    QVERIFY(LoadClassLists(path).empty());
    const classroom::ListDoc week{"list:20261213T090000Z-0badf00d", "Week 12", "2026-12-13T09:00:00Z", "CAT\nDOG\n"};
    classroom::ListDoc bad = week;
    bad.id = "week12";
    QString problem;
    QVERIFY(SaveClassSession(ClassSessionPath(QStringLiteral("Anna")), Sample(), &problem));  // makes the folder
    QVERIFY(SaveClassLists(path, {week, bad}));
    QCOMPARE(ModeOf(path), 0600u);
    const std::vector<classroom::ListDoc> back = LoadClassLists(path);
    QCOMPARE(back.size(), std::size_t{1});
    QVERIFY(back.front() == week);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[{\"_id\": ");
    file.close();
    QVERIFY(LoadClassLists(path).empty());
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(ClassSessionTest)
#include "class_session_test.moc"
