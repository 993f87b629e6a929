#pragma once
// The fleet's CLI settings document as the Settings window edits it: the
// startup and resume arguments of every CLI (for all machines, and this
// computer's own), the model map, the import switch, the restart behaviour,
// the daily CLI update and the dozozaziviz. `load` reads the document;
// `save` writes back everything it holds with up to two PUTs (the document,
// then this computer's own arguments or their removal). The requests are
// the backend's (the desktop's fleet calls); this store owns the rules.
// `changed` fires on every real change. Main thread only.

#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    using TextMap = QMap<QString, QString>;

    struct Dozozaziviz {
        std::optional<bool> enabled;
        std::optional<qint64> intervalMin;
        std::optional<QString> model;
        std::optional<QString> provider;
    };
    struct Override {
        TextMap args;
        std::optional<TextMap> resumeArgs;
    };
    /// The document as read, its CLI keys already narrowed to the pickable CLIs (in order).
    struct Document {
        QStringList keys;
        TextMap settings;
        std::optional<TextMap> models;
        TextMap resumeArgs;
        bool importPreexisting = false;
        std::optional<bool> reconnectOnRestart;
        std::optional<ReopenWindow> reopenWindowDays;
        std::optional<CliAutoUpdate> cliAutoUpdate;
        /// The "mac" entry of "platforms".
        std::optional<Override> macOverride;
        std::optional<Dozozaziviz> dozozaziviz;
    };
    /// The document a save sends for every machine.
    struct Save {
        TextMap args;
        TextMap resumeArgs;
        TextMap models;
        bool importPreexisting = false;
        bool reconnectOnRestart = true;
        ReopenWindow reopenWindow = ReopenWindow::days7;
        /// Only when it changed since the last load or save.
        std::optional<CliAutoUpdate> cliAutoUpdate;
        bool qbEnabled = false;
        /// Clamped into 15...240.
        int qbIntervalMin = 30;
        QString qbModel;
        QString qbProvider;
        friend bool operator==(const Save&, const Save&) = default;
    };
    struct Backend {
        std::function<QCoro::Task<Document>()> load;
        std::function<QCoro::Task<void>(Save)> saveDocument;
        std::function<QCoro::Task<void>(TextMap args, TextMap resumeArgs)> saveOverride;
        std::function<QCoro::Task<void>()> removeOverride;
    };

    static constexpr int kMinInterval = 15;
    static constexpr int kMaxInterval = 240;
    static QString defaultModel() { return QStringLiteral("deepseek/deepseek-v4.1-flash-1017"); }
    static QString defaultProvider() { return QStringLiteral("nanogpt"); }
    static QString notLoadedMessage();
    static QString ownArgumentsNote();
    static QString fleetArgumentsNote();

    explicit SettingsStore(Backend backend, QObject* parent = nullptr);

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    /// What `save` would send for every machine now.
    Save saveRequest() const;

    const QStringList& keys() const { return m_keys; }
    const TextMap& args() const { return m_args; }
    const TextMap& resumeArgs() const { return m_resumeArgs; }
    const TextMap& models() const { return m_models; }
    bool importPreexisting() const { return m_importPreexisting; }
    bool reconnectOnRestart() const { return m_reconnectOnRestart; }
    ReopenWindow reopenWindow() const { return m_reopenWindow; }
    const CliAutoUpdate& autoUpdate() const { return m_autoUpdate; }
    const std::optional<CliAutoUpdate>& savedAutoUpdate() const { return m_savedAutoUpdate; }
    bool overrideEnabled() const { return m_overrideEnabled; }
    const TextMap& overrideArgs() const { return m_overrideArgs; }
    const TextMap& overrideResumeArgs() const { return m_overrideResumeArgs; }
    bool qbEnabled() const { return m_qbEnabled; }
    int qbIntervalMin() const { return m_qbIntervalMin; }
    const QString& qbModel() const { return m_qbModel; }
    const QString& qbProvider() const { return m_qbProvider; }
    bool qbServerHasSettings() const { return m_qbServerHasSettings; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loaded() const { return m_loaded; }
    bool hadOverride() const { return m_hadOverride; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& note() const { return m_note; }

    void setArgs(TextMap args);
    void setResumeArgs(TextMap resumeArgs);
    void setImportPreexisting(bool on);
    void setReconnectOnRestart(bool on);
    void setReopenWindow(ReopenWindow window);
    void setAutoUpdate(CliAutoUpdate update);
    void setOverrideEnabled(bool on);
    void setOverrideArgs(TextMap args);
    void setOverrideResumeArgs(TextMap resumeArgs);
    void setQbEnabled(bool on);
    void setQbIntervalMin(int minutes);
    void setQbModel(QString model);
    void setQbProvider(QString provider);

Q_SIGNALS:
    void changed();

private:
    template <class T> void assign(T& field, T value);
    void apply(const Document& document);

    Backend m_backend;
    QStringList m_keys;
    TextMap m_args;
    TextMap m_resumeArgs;
    TextMap m_models;
    bool m_importPreexisting = false;
    bool m_reconnectOnRestart = true;
    ReopenWindow m_reopenWindow = ReopenWindow::days7;
    CliAutoUpdate m_autoUpdate;
    std::optional<CliAutoUpdate> m_savedAutoUpdate;
    bool m_overrideEnabled = false;
    TextMap m_overrideArgs;
    TextMap m_overrideResumeArgs;
    bool m_qbEnabled = false;
    int m_qbIntervalMin = 30;
    QString m_qbModel = defaultModel();
    QString m_qbProvider = defaultProvider();
    bool m_qbServerHasSettings = false;
    bool m_loading = false;
    bool m_saving = false;
    bool m_loaded = false;
    bool m_hadOverride = false;
    std::optional<QString> m_error;
    std::optional<QString> m_note;
};

} // namespace tolvane
