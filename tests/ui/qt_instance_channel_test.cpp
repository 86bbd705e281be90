/*
 * Tests for ui::QtInstanceChannel, which lets the first running instance listen on a local socket
 * name while later instances send it length-framed records or ask it and wait for an answer. Each
 * test builds a listening channel and one or more sending channels on a socket path inside a
 * private temporary folder. It then drives Qt's event loop so the listener's receiver callback
 * runs and fills the fixture's record list. Blocking asks run on a helper thread so the listening
 * side can answer on the main thread. The last test covers how the default socket name is chosen
 * from the runtime folder environment.
 */
#include "ui/qt_instance_channel.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

#include "app/instance_message.h"
#include "app/shell.h"
#include "platform/instance_frame_reader.h"
#include "platform/runtime_folder.h"
#include "ui_test_app.h"

namespace mv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a buffer with a recognisable byte sequence, seed + i * 13 wrapped to eight bits. For
// example, seed 2 gives 2, 15, 28, … and index 20 gives 262 mod 256 = 6. Records built with seed 2
// therefore start with 2, which the answering receivers below rely on.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

// Each test gets its own socket path, so tests never meet each other or a running program.
class QtInstanceChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    // QTemporaryDir can fail to create its folder; every socket name depends on it, so the test
    // stops here.
    ASSERT_TRUE(m_dir.isValid());
  }
  // The socket file lives in the temporary folder and disappears with it when the fixture is
  // destroyed.
  QString Name() const { return m_dir.filePath(QStringLiteral("channel")); }
  // Listens with a receiver that collects into m_received.
  bool Listen(ui::QtInstanceChannel& channel) {
    return channel.Listen([this](Bytes record) {
      m_received.push_back(std::move(record));
      // An empty result means the receiver gives no answer to this record.
      return Bytes{};
    });
  }
  bool WaitForRecords(std::size_t count) {
    // qWaitFor keeps the event loop turning, which is what lets the listener read and deliver; it
    // gives up after 3000 ms.
    return QTest::qWaitFor([&] { return m_received.size() >= count; }, 3000);
  }

  QTemporaryDir m_dir;
  // Filled on the main thread by the receiver callbacks, in the order the records arrive.
  std::vector<Bytes> m_received;
};

// The record sizes cover a small record, a larger one and exactly the largest allowed; the
// equality check also proves their order is kept.
TEST_F(QtInstanceChannel, DeliversRecordsToTheListeningInstance) {
  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(Listen(first));
  ui::QtInstanceChannel later(Name());
  const std::vector<Bytes> sent = {Pattern(128, 1), Pattern(128 + 900, 2),
                                   Pattern(platform::kMaxInstanceRecord, 3)};
  for (const Bytes& record : sent) ASSERT_TRUE(later.SendToFirst(record));
  ASSERT_TRUE(WaitForRecords(sent.size()));
  EXPECT_EQ(m_received, sent);
}

TEST_F(QtInstanceChannel, RefusesWhatItCannotSend) {
  ui::QtInstanceChannel nobodyListens(Name());
  EXPECT_FALSE(nobodyListens.SendToFirst(Pattern(128, 1)));

  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(Listen(first));
  // Empty records and records one byte over the limit are refused by the sender before anything is
  // written.
  EXPECT_FALSE(first.SendToFirst(Bytes{}));
  EXPECT_FALSE(first.SendToFirst(Pattern(platform::kMaxInstanceRecord + 1, 1)));
  // Gives any record that slipped through time to arrive before checking that none did.
  QTest::qWait(100);
  EXPECT_TRUE(m_received.empty());
}

// The name is already held, so a second Listen fails. That instance can still send, and its record
// reaches the first instance.
TEST_F(QtInstanceChannel, OnlyOneInstanceListens) {
  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(Listen(first));
  ui::QtInstanceChannel second(Name());
  EXPECT_FALSE(second.Listen([](Bytes) {
    ADD_FAILURE() << "the second instance received";
    return Bytes{};
  }));
  ASSERT_TRUE(second.SendToFirst(Pattern(128, 7)));
  ASSERT_TRUE(WaitForRecords(1));
  EXPECT_EQ(m_received.front(), Pattern(128, 7));
}

TEST_F(QtInstanceChannel, TakesOverTheSocketFileOfAnInstanceThatCrashed) {
  // A bound socket that nobody listens on, left behind as a crashed instance leaves it.
  const QByteArray path = Name().toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must keep a terminating zero; the address was zero-filled, so a strictly shorter path
  // leaves one.
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Binding creates the socket file on disk. Closing without listening leaves that file behind,
  // and the next Listen must still succeed on that name.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);

  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(Listen(first));
  ui::QtInstanceChannel later(Name());
  ASSERT_TRUE(later.SendToFirst(Pattern(128, 4)));
  EXPECT_TRUE(WaitForRecords(1));
}

TEST_F(QtInstanceChannel, BadLengthDropsOnlyThatConnection) {
  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(Listen(first));

  QLocalSocket hostile;
  hostile.connectToServer(Name());
  ASSERT_TRUE(hostile.waitForConnected(2000));
  // The leading four bytes declare a record length the listener must refuse, and three stray
  // payload bytes follow.
  const char hugeLength[] = {'\xFF', '\xFF', '\xFF', '\x7F', 'x', 'y', 'z'};
  hostile.write(hugeLength, sizeof(hugeLength));
  ASSERT_TRUE(hostile.waitForBytesWritten(2000));
  // The listener is expected to close this one connection rather than wait for the declared
  // length.
  EXPECT_TRUE(QTest::qWaitFor([&] { return hostile.state() == QLocalSocket::UnconnectedState; }, 3000));

  // A fresh sender proves the listener still accepts and delivers after dropping the bad
  // connection.
  ui::QtInstanceChannel later(Name());
  ASSERT_TRUE(later.SendToFirst(Pattern(128, 5)));
  ASSERT_TRUE(WaitForRecords(1));
  EXPECT_EQ(m_received, std::vector<Bytes>{Pattern(128, 5)});
}

// Runs the blocking AskFirst on a thread of its own while this thread's event loop lets the
// listening side answer.
std::optional<Bytes> AskFrom(ui::QtInstanceChannel& later, const Bytes& record) {
  std::optional<Bytes> answer;
  std::atomic<bool> done = false;
  // AskFirst blocks until an answer or its timeout. The listener answers only when the main
  // thread's event loop runs, so the ask runs here instead.
  std::unique_ptr<QThread> thread(QThread::create([&] {
    answer = later.AskFirst(record);
    done = true;
  }));
  thread->start();
  // Three send timeouts leave AskFirst room to fail by its own timeout before this wait gives up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 3 * ui::kInstanceSendTimeoutMs));
  thread->wait();
  return answer;
}

TEST_F(QtInstanceChannel, TheAnswerComesBackOverTheSameConnection) {
  ui::QtInstanceChannel first(Name());
  // Answers a record that starts with 2 with the record reversed; others get no answer.
  ASSERT_TRUE(first.Listen([this](Bytes record) {
    m_received.push_back(record);
    // front() relies on records never being empty; SendToFirst refuses empty records, as
    // RefusesWhatItCannotSend shows.
    if (record.front() != 2) return Bytes{};
    return Bytes(record.rbegin(), record.rend());
  }));
  ui::QtInstanceChannel later(Name());
  const Bytes request = Pattern(128 + 371, 2);
  EXPECT_EQ(AskFrom(later, request), Bytes(request.rbegin(), request.rend()));
  // A record sent without waiting is answered into a closed connection: nothing breaks.
  ASSERT_TRUE(later.SendToFirst(request));
  ASSERT_TRUE(WaitForRecords(2));
  // Pattern(129, 2) starts with 2, so it gets answered, and the reversed answer keeps all 129
  // bytes.
  EXPECT_EQ(AskFrom(later, Pattern(129, 2)).value_or(Bytes{}).size(), 129u);
  ui::QtInstanceChannel nobodyListens(m_dir.filePath(QStringLiteral("nobody")));
  // No instance listens on this name, so the ask yields no answer rather than an empty one.
  EXPECT_EQ(AskFrom(nobodyListens, request), std::nullopt);
}

TEST_F(QtInstanceChannel, TheFirstSessionAnswersARequestForItsInformation) {
  Shell shell;
  shell.sessionNumber = 31;
  // A non-ASCII folder checks that the session information survives encoding, the socket and
  // decoding byte for byte.
  shell.sessionInfo.dataFolder = "/данные";
  ui::QtInstanceChannel first(Name());
  ASSERT_TRUE(first.Listen([&shell](Bytes record) {
    const std::optional<std::string> answer = shell.HandleInstanceMessage(record);
    // When the shell has nothing to say, the empty result sends no answer.
    return answer ? Bytes(answer->begin(), answer->end()) : Bytes{};
  }));
  InstanceMessage ask;
  ask.code = InstanceCode::AskSession;
  const std::string request = EncodeInstanceMessage(ask);
  ui::QtInstanceChannel later(Name());
  const std::optional<Bytes> answer = AskFrom(later, Bytes(request.begin(), request.end()));
  ASSERT_TRUE(answer);
  const auto message = DecodeInstanceMessage(std::string_view(reinterpret_cast<const char*>(answer->data()), answer->size()));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->code, InstanceCode::SessionInfo);
  EXPECT_EQ(message->session, 31);
  EXPECT_EQ(SessionInfoOf(*message)->dataFolder, "/данные");
}

TEST_F(QtInstanceChannel, AnAnswerThatBreaksTheFramingIsRefused) {
  // Whoever listens under the name answers with bytes of its own.
  const struct {
    const char* what;
    QByteArray bytes;
    bool taken;
  } kCases[] = {
      {"length over the largest record", QByteArray("\xFF\xFF\x01\x00" "abc", 7), false},
      {"length 0", QByteArray("\x00\x00\x00\x00", 4), false},
      {"fewer bytes than the length, then the end", QByteArray("\x08\x00\x00\x00" "abc", 7), false},
      {"one record and more", QByteArray("\x02\x00\x00\x00ok\x01", 7), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    QLocalServer hostile;
    // Each loop pass listens again on the same name, so the name left by the previous pass's
    // server is removed first.
    QLocalServer::removeServer(Name());
    ASSERT_TRUE(hostile.listen(Name()));
    QObject::connect(&hostile, &QLocalServer::newConnection, &hostile, [&hostile, &c] {
      QLocalSocket* socket = hostile.nextPendingConnection();
      // Answers only after the request arrives, then disconnects so the asking side sees the end
      // of the stream.
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &c] {
        socket->readAll();
        socket->write(c.bytes);
        socket->flush();
        socket->disconnectFromServer();
      });
    });
    ui::QtInstanceChannel later(Name());
    const std::optional<Bytes> answer = AskFrom(later, Pattern(128, 2));
    EXPECT_EQ(answer.has_value(), c.taken);
    if (c.taken) {
      // Only the one complete record is returned; the extra byte after it is not part of the
      // answer.
      EXPECT_EQ(*answer, (Bytes{'o', 'k'}));
    }
  }
}

// Puts a value into an environment variable (unset for nullptr) for one scope.
class ScopedEnv {
 public:
  // Remembers whether the variable was set and its old value, so the destructor can restore the
  // exact prior state.
  ScopedEnv(const char* name, const QByteArray* value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      qputenv(m_name, m_old);
    } else {
      qunsetenv(m_name);
    }
  }
  // Copies are deleted because each copy would restore the variable again when destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

TEST_F(QtInstanceChannel, DefaultSocketLivesOnlyInAPrivateRuntimeFolder) {
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  // Expected socket file name: the fixed prefix followed by the effective user's login name.
  const QString plain = QStringLiteral("morvalen-") + QString::fromLocal8Bit(entry->pw_name);
  // Without a usable session folder every instance takes the program's own in /tmp.
  const QString own = QString::fromStdString(platform::UserRuntimeFolder("", "/tmp", ::geteuid()));
  ASSERT_FALSE(own.isEmpty());

  // A folder whose socket path would not fit into a socket address (108 bytes).
  const QString deep = m_dir.filePath(QString(110, QLatin1Char('d')));
  ASSERT_TRUE(QDir().mkpath(deep));
  ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QString open = m_dir.filePath(QStringLiteral("open"));
  ASSERT_TRUE(QDir().mkpath(open));
  // Others can read and enter this folder, so it does not count as private.
  ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
  // A fallback root where somebody made the program's folder first, open to others.
  const QString taken = m_dir.filePath(QStringLiteral("shared"));
  const QString takenOwn = taken + QStringLiteral("/morvalen-runtime-") + QString::number(::geteuid());
  ASSERT_TRUE(QDir().mkpath(takenOwn));
  // This folder has the program's own fallback name but is writable by everyone, so it must not be
  // used.
  ASSERT_TRUE(QFile::setPermissions(takenOwn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
  const struct {
    const char* what;
    QString runtime;
    QString fallbackRoot;
    QString expected;
  } kCases[] = {
      {"runtime folder", m_dir.path(), "/tmp", m_dir.filePath(plain)},
      {"empty", QString(), "/tmp", QDir(own).filePath(plain)},
      {"missing folder", m_dir.filePath(QStringLiteral("missing")), "/tmp", QDir(own).filePath(plain)},
      {"folder open to others", open, "/tmp", QDir(own).filePath(plain)},
      // No private folder at all: no channel, never a name in a folder others may write.
      {"path too long", deep, "/tmp", QString()},
      {"own folder taken by another", QString(), taken, QString()},
      {"own folder cannot be made", QString(), m_dir.filePath(QStringLiteral("missing/root")), QString()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const QByteArray value = c.runtime.toLocal8Bit();
    ScopedEnv runtime("XDG_RUNTIME_DIR", &value);
    // XDG_RUNTIME_DIR is set to the case's folder for this one call; the fallback root replaces
    // /tmp where a case needs it.
    EXPECT_EQ(ui::QtInstanceChannel::DefaultServerNameIn(c.fallbackRoot.toStdString()), c.expected);
  }

  // A channel without a name neither listens nor sends.
  ui::QtInstanceChannel none{QString()};
  EXPECT_FALSE(none.Available());
  EXPECT_FALSE(Listen(none));
  EXPECT_FALSE(none.SendToFirst(Pattern(128, 5)));
  EXPECT_FALSE(none.AskFirst(Pattern(128, 5)).has_value());

  // The path is a name QLocalServer takes: the socket file appears in the runtime folder.
  const QByteArray value = m_dir.path().toLocal8Bit();
  // Points the default name at the temporary folder, which passes the private-folder check in the
  // first case above.
  ScopedEnv runtime("XDG_RUNTIME_DIR", &value);
  ui::QtInstanceChannel first;
  ASSERT_TRUE(Listen(first));
  // The socket file appears exactly at the computed default name, so QLocalServer used it as a
  // full path.
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(plain)));
  ui::QtInstanceChannel later;
  ASSERT_TRUE(later.SendToFirst(Pattern(128, 6)));
  EXPECT_TRUE(WaitForRecords(1));
}

}  // namespace
}  // namespace mv
