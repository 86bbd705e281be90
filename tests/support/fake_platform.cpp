/*
 * Scripted test doubles for the platform services. Each fake records every request it gets in a
 * public vector and takes its reply from the front of a public deque, falling back to a fixed
 * default when the deque is empty. Tests fill the deques before running the code under test and
 * inspect the recorded vectors afterwards, so replies are consumed strictly in call order. At
 * builds exact timestamps for such checks.
 */
#include "support/fake_platform.h"

#include "core/date_time.h"

namespace mv::test {

bool FakeMessageWindows::Show(platform::TMsgWinParams& request) {
  bool yes = true;
  if (request.kind == platform::MsgKind::Question) {
    // Only questions consume answers, so the deque lines up with questions alone; an empty deque
    // answers false, while other kinds stay true.
    yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
  }
  // The result is stored on the request before it is copied into shown, so recorded windows carry
  // their outcome.
  request.result = yes ? platform::MsgResult::Ok : platform::MsgResult::Cancelled;
  shown.push_back(request);
  return yes;
}

std::vector<std::string> FakeMessageWindows::Texts() const {
  std::vector<std::string> texts;
  for (const auto& r : shown) texts.push_back(r.text);
  return texts;
}

namespace {
// An empty deque gives nullopt, which the dialogs report as a cancel; a queued nullopt cancels
// just that one call while later entries still succeed.
std::optional<std::string> NextChoice(std::deque<std::optional<std::string>>& choices) {
  if (choices.empty()) return std::nullopt;
  auto choice = choices.front();
  choices.pop_front();
  return choice;
}
}  // namespace

std::optional<std::string> FakeFileDialogs::ChooseOpen(const platform::FileDialogRequest& request) {
  asked.push_back(request);
  std::optional<std::string> chosen = NextChoice(choices);
  // The filter is written only when a file was chosen, the caller passed a pointer and a filter is
  // scripted; otherwise the caller's value is left as it was.
  if (chosen && request.chosenFilter && filterChosen >= 0) *request.chosenFilter = filterChosen;
  return chosen;
}

// Save dialogs consume the same deque as open dialogs, so one script serves both in call order.
std::optional<std::string> FakeFileDialogs::ChooseSave(const platform::FileDialogRequest& request) {
  asked.push_back(request);
  return NextChoice(choices);
}

bool FakeSoundPlayer::PlayBuiltin(platform::BuiltinSound sound, bool) {
  // Records the numeric enum value, e.g. "builtin:1", even when succeed is false; the async flag
  // is ignored.
  played.push_back("builtin:" + std::to_string(static_cast<int>(sound)));
  return succeed;
}

bool FakeSoundPlayer::PlayFile(const std::string& path, bool) {
  played.push_back("file:" + path);
  return succeed;
}

bool FakeShellOpen::Open(const std::string& path) {
  opened.push_back(path);
  return true;
}

bool FakeInstanceChannel::SendToFirst(std::span<const std::uint8_t> record) {
  // Without another instance nothing is recorded and the caller sees a failure, as if it were the
  // first instance.
  if (!otherInstance) return false;
  sent.emplace_back(record.begin(), record.end());
  return true;
}

std::optional<platform::IInstanceChannel::Record> FakeInstanceChannel::AskFirst(std::span<const std::uint8_t> record) {
  if (!otherInstance) return std::nullopt;
  sent.emplace_back(record.begin(), record.end());
  return answer;
}

bool FakeInstanceChannel::Listen(Receiver r) {
  // Listening succeeds only when no other instance runs; the stored receiver lets a test deliver
  // records by calling it.
  if (otherInstance) return false;
  receiver = std::move(r);
  return true;
}

TDateTime FakeClock::Now() {
  // The step is added before returning, so the first call returns the start plus one step; after
  // Freeze the step is 0 and the frozen time repeats.
  now += step;
  return now;
}

std::int32_t FakeIdSource::NewId() {
  // Scripted ids come first and leave next untouched: with scripted {5} and next 200000001 the
  // calls return 5, 200000001, 200000002.
  if (!scripted.empty()) {
    const std::int32_t id = scripted.front();
    scripted.pop_front();
    return id;
  }
  return next++;
}

void FakeLog::LogLine(std::string_view text, int) { lines.emplace_back(text); }
void FakeLog::LogError(std::string_view text, int) { lines.push_back("[ERR] " + std::string(text)); }

// Titles accumulate across runs, while the counts and the ended flag describe only the latest run.
void FakeProgress::Begin(std::string_view title, int planned) {
  titles.emplace_back(title);
  plannedSteps = planned;
  steps = 0;
  ended = false;
}

TDateTime At(int year, int month, int day, int hour, int minute, int second) {
  // An invalid date yields 0 instead of failing.
  return EncodeDateTime(CalendarDate{year, month, day}, ClockTime{hour, minute, second, 0}).value_or(0);
}

int FakePrompts::Choose(const platform::ChoiceRequest& request) {
  questions.push_back(request);
  // An empty script picks the request's own cancel button.
  if (choices.empty()) return request.cancelButton;
  const int choice = choices.front();
  choices.pop_front();
  return choice;
}

bool FakePrompts::AskPassword(const platform::PasswordRequest& request) {
  passwordPrompts.push_back(request);
  while (!passwords.empty()) {
    const std::string typed = passwords.front();
    passwords.pop_front();
    // Rejected passwords are consumed; the first accepted one stops the loop and leaves the rest
    // for later prompts.
    if (request.check(typed)) return true;
  }
  return false;
}

bool FakePrompts::SetPassword(const platform::SetPasswordRequest& request) {
  // The reset is tried once: the flag is cleared even when the reset fails, and the queued pairs
  // are then tried.
  if (resetPassword && request.passwordExists) {
    resetPassword = false;
    if (request.reset()) return true;
  }
  while (!newPasswords.empty()) {
    const auto [entry, repeat] = newPasswords.front();
    newPasswords.pop_front();
    const std::string message = request.set(entry, repeat);
    // An empty message means the pair was accepted; each rejection message is kept for the test to
    // check.
    if (message.empty()) return true;
    setPasswordMessages.push_back(message);
  }
  return false;
}

}  // namespace mv::test
