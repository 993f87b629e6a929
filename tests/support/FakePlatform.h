#pragma once
// Fakes of the platform services for tests: they record what the app asked
// for and answer what the test scripted. `test::fakePlatform()` gives a full
// set and keeps raw pointers for the test to inspect.

#include "TolvaneKit/platform/PlatformServices.h"
#include "TolvaneKit/stores/dictation/MicInputLevelReporter.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <span>

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class QMenu;

#include <optional>

namespace tolvane::test {

class FakeSystemTray final : public SystemTray {
public:
    bool available = true;
    bool visible = false;
    QString toolTip;
    bool isAvailable() const override { return available; }
    void show(const QString& tip) override
    {
        if (!available) return;
        toolTip = tip;
        visible = true;
    }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setMenu(QMenu* m) override { menu = m; }
    QMenu* menu = nullptr;
    /// As if the owner clicked the icon.
    void click() { Q_EMIT activated(); }
};

class FakeDesktopNotifier final : public DesktopNotifier {
public:
    QList<QPair<QString, QString>> posted;
    /// Every notification posted with `post`, in order (a replaced one stays listed).
    QList<DesktopNotification> notifications;
    bool answers = true;
    bool notify(const QString& title, const QString& body) override
    {
        if (!answers) return false;
        posted.append({title, body});
        return true;
    }
    bool post(const DesktopNotification& n) override
    {
        if (!answers) return false;
        notifications.append(n);
        return true;
    }
    std::optional<QStringList> capabilities() override
    {
        if (!answers) return std::nullopt;
        return QStringList{QStringLiteral("actions"), QStringLiteral("body")};
    }
    /// As if the owner chose `action` on the last notification posted under `key`.
    void choose(const QString& key, const QString& action)
    {
        for (qsizetype i = notifications.size() - 1; i >= 0; --i)
            if (notifications[i].key == key) {
                Q_EMIT actionInvoked(key, action, notifications[i].userInfo, notifications[i].title);
                return;
            }
    }
};

class FakeURLOpener final : public URLOpener {
public:
    QList<QUrl> opened;

protected:
    bool openOutside(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

class FakeClipboard final : public Clipboard {
public:
    QString contents;
    QString text() const override { return contents; }
    void setText(const QString& text) override { contents = text; }
};

class FakeFilePicker final : public FilePicker {
public:
    QStringList nextOpen;
    std::optional<QString> nextSave;
    QStringList titles;
    /// The names each save dialog suggested.
    QStringList suggestedNames;
    QStringList openFiles(const QString& title, const QString&) override
    {
        titles.append(title);
        return nextOpen;
    }
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName) override
    {
        titles.append(title);
        suggestedNames.append(suggestedName);
        return nextSave;
    }
};

class FakeColorSchemePortal final : public ColorSchemePortal {
public:
    bool started = false;
    void start() override { started = true; }
    /// As if the desktop changed its preference.
    void say(ColorScheme scheme) { setScheme(scheme); }
};

class FakeHostSystem final : public HostSystem {
public:
    MachineOS hostOS = MachineOS::linux;
    QString name = QStringLiteral("test-host");
    MachineOS os() const override { return hostOS; }
    QString hostName() const override { return name; }
};

/// Listens at once; `forward` records the links (a second app is never there).
class FakeSingleInstance : public SingleInstance {
public:
    bool listen() override { return listening = true; }
    bool forward(const QString& link) override
    {
        forwarded.append(link);
        return false;
    }
    bool listening = false;
    QStringList forwarded;
};

/// A speech driver whose permissions, audio start and recognition results
/// the test scripts. `say` answers for the running task, as the recogniser
/// of this computer would; `sayTo` for any epoch (a late answer).
class FakeDictationDriver final : public DictationDriver {
public:
    struct Gate {
        bool speech = true;
        bool microphone = true;
        /// While held, both permission steps wait.
        bool held = false;
        int asks = 0;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    bool recognizer = true;
    AudioStart nextAudio;
    bool audioOpen = false;
    int audioOpens = 0;
    int audioCloses = 0;
    /// Audio inputs open now, shared by the drivers of one factory.
    std::shared_ptr<int> openInputs = std::make_shared<int>(0);
    quint64 generation = 0;
    quint64 epoch = 0;
    /// The contextual strings of every task started, in order.
    QList<QStringList> tasks;
    MicInputLevelReporter levels;

    QCoro::Task<bool> requestSpeechAuthorization() override
    {
        const std::shared_ptr<Gate> g = gate;
        ++g->asks;
        while (g->held) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return g->speech;
    }
    QCoro::Task<bool> requestMicrophoneAuthorization() override
    {
        const std::shared_ptr<Gate> g = gate;
        while (g->held) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return g->microphone;
    }
    bool recognizerAvailable() const override { return recognizer; }
    AudioStart startAudio(quint64 gen) override
    {
        if (nextAudio.status != AudioStatus::started) return nextAudio;
        generation = gen;
        audioOpen = true;
        ++audioOpens;
        ++*openInputs;
        levels.reset();
        return nextAudio;
    }
    void startTask(quint64 gen, quint64 taskEpoch, const QStringList& contextualStrings) override
    {
        generation = gen;
        epoch = taskEpoch;
        tasks.append(contextualStrings);
    }
    void stopAudio() override
    {
        if (audioOpen) {
            ++audioCloses;
            --*openInputs;
        }
        audioOpen = false;
    }
    bool isAudioOpen() const override { return audioOpen; }

    /// A result of the running task; `span` none: no word times.
    void say(const QString& text, bool isFinal, std::optional<std::pair<double, double>> span = std::nullopt)
    {
        sayTo(epoch, text, isFinal, span);
    }
    void sayTo(quint64 taskEpoch, const QString& text, bool isFinal,
               std::optional<std::pair<double, double>> span = std::nullopt)
    {
        DictationRecognition result;
        result.text = text;
        result.isFinal = isFinal;
        if (span) result.segments = {{span->first, span->second - span->first}};
        Q_EMIT recognized(generation, taskEpoch, result);
    }
    /// The recogniser gives up on the running task.
    void failTask(const QString& description)
    {
        DictationRecognition result;
        result.hasResult = false;
        result.error = description;
        Q_EMIT recognized(generation, epoch, result);
    }
    /// One block of microphone samples at `nowNs`.
    void feed(std::span<const float> samples, qint64 nowNs)
    {
        if (!audioOpen) return;
        if (const std::optional<double> level = levels.observe(samples, nowNs)) Q_EMIT levelMeasured(generation, *level);
    }
};

/// Makes fake speech drivers and keeps each one for the test (the newest last).
struct FakeDictationDrivers {
    QList<QPointer<FakeDictationDriver>> made;
    /// Microphones open now across all drivers made (a destroyed driver that
    /// never closed its input still counts).
    std::shared_ptr<int> openInputs = std::make_shared<int>(0);
    FakeDictationDriver* last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    DictationDriverFactory factory()
    {
        return [this] {
            auto driver = std::make_unique<FakeDictationDriver>();
            driver->openInputs = openInputs;
            made.append(driver.get());
            return std::unique_ptr<DictationDriver>(std::move(driver));
        };
    }
};

struct FakePlatform {
    PlatformServices services;
    FakeSystemTray* tray = nullptr;
    FakeDesktopNotifier* notifier = nullptr;
    FakeURLOpener* urlOpener = nullptr;
    FakeClipboard* clipboard = nullptr;
    FakeFilePicker* filePicker = nullptr;
    FakeColorSchemePortal* colorScheme = nullptr;
    FakeHostSystem* host = nullptr;
    FakeSingleInstance* singleInstance = nullptr;
    /// The speech drivers the app made (each chat makes one) after `useFakeDictation`.
    std::shared_ptr<FakeDictationDrivers> dictation;
};

/// A full set of fakes; the pointers stay valid while `services` lives
/// (also after it is moved into an application context).
inline FakePlatform fakePlatform()
{
    FakePlatform fake;
    auto tray = std::make_unique<FakeSystemTray>();
    auto notifier = std::make_unique<FakeDesktopNotifier>();
    auto opener = std::make_unique<FakeURLOpener>();
    auto clipboard = std::make_unique<FakeClipboard>();
    auto picker = std::make_unique<FakeFilePicker>();
    auto portal = std::make_unique<FakeColorSchemePortal>();
    auto host = std::make_unique<FakeHostSystem>();
    fake.tray = tray.get();
    fake.notifier = notifier.get();
    fake.urlOpener = opener.get();
    fake.clipboard = clipboard.get();
    fake.filePicker = picker.get();
    fake.colorScheme = portal.get();
    fake.host = host.get();
    fake.services.tray = std::move(tray);
    fake.services.notifier = std::move(notifier);
    fake.services.urlOpener = std::move(opener);
    fake.services.clipboard = std::move(clipboard);
    fake.services.filePicker = std::move(picker);
    fake.services.colorScheme = std::move(portal);
    fake.services.host = std::move(host);
    auto instance = std::make_unique<FakeSingleInstance>();
    fake.singleInstance = instance.get();
    fake.services.singleInstance = std::move(instance);
    // No speech driver unless a test asks for the scripted one (below): chats
    // use the stand-in engine, as on a computer without a speech model.
    fake.dictation = std::make_shared<FakeDictationDrivers>();
    return fake;
}

/// Chats get scripted speech drivers, kept in `fake.dictation`.
inline void useFakeDictation(FakePlatform& fake)
{
    std::shared_ptr<FakeDictationDrivers> drivers = fake.dictation;
    fake.services.dictationDrivers = [drivers] { return drivers->factory()(); };
}

} // namespace tolvane::test
