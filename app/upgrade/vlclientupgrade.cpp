/*
 * Asks the server about a newer client and reduces the outcome to one code, emitted as
 * sgl_upGradeResponse. start() gathers the inputs on the UI thread and hands them to a worker
 * thread with a new tag; connect2server() validates them and sends the request, and the reply
 * comes back to onResult(). Replies, rejected inputs and the time-out all end in finish(), where
 * m_tag and m_answered let through a single answer, and only for the newest check.
 */
#include "upgrade/vlclientupgrade.h"

#include <QDebug>
#include <cstdlib>

#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/singletonreciver.h"
#include "shell/uithread.h"
#include "upgrade/getclientversionservice.h"
#include "upgrade/vlconnectserverthread.h"

vlClientUpgrade::vlClientUpgrade(QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &VLDelayTimer::timeout, this, &vlClientUpgrade::requestServerTimeout);
    // Queued: the answer arrives on the web service's worker; it is handled
    // here, on the UI thread, where the record and the tag are kept.
    connect(GetClientVersionService::getInstance(), &GetClientVersionService::sgl_getClientVersionResult, this,
            &vlClientUpgrade::onResult, Qt::QueuedConnection);
}

vlClientUpgrade::~vlClientUpgrade() {
    // The threads were given this object, so each must end before it goes. Their finished handlers
    // are queued to the UI thread and so cannot change m_threads during this loop.
    for (const QPointer<vlConnectServerThread>& thread : m_threads) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

// Without a configuration the build number and product stay empty; connect2server rejects such
// inputs, and the check ends with code 1.
vlClientUpgrade::Inputs vlClientUpgrade::configuredInputs() {
    Inputs inputs;
    inputs.language = CVLLanguageManager::getInstance()->currentLanguage();
    IConfDataContainer* container = CoreServices::dataContainer();
    IConfConfig* config = container != nullptr ? container->GetConfig() : nullptr;
    if (config != nullptr) {
        OldClientConfig client;
        config->ReadClientConfig(client);
        inputs.buildNum = QString::fromStdU16String(client.BuildNum);
        inputs.productId = QString::fromStdU16String(client.ProductID);
    }
    return inputs;
}

bool vlClientUpgrade::start() {
    VL_ASSERT_UI_THREAD();
    const Inputs inputs = m_inputs ? m_inputs() : configuredInputs();
    // Makes answers to earlier checks stale: if check 5 is still open, this one becomes 6 and a
    // reply tagged 5 is dropped.
    ++m_tag;
    m_answered = false;
    // Finished threads of earlier checks are freed as they end.
    auto* thread = new vlConnectServerThread(this, inputs, m_tag);
    connect(thread, &QThread::finished, thread, [this, thread] {
        m_threads.removeAll(thread);
        thread->deleteLater();
    });
    m_threads.append(thread);
    // Armed before the thread starts, so the check ends even if no reply comes.
    m_timeout.start(kTimeoutMs);
    thread->start(QThread::InheritPriority);
    return true;
}

// Returns false only for unusable inputs; a true result does not mean that the request was queued.
bool vlClientUpgrade::connect2server(const Inputs& inputs, quint64 tag) {
    const char* name = "vlClientUpgrade::connect2server";
    QString language;
    if (inputs.language == 1) {
        language = QStringLiteral("en");
    } else if (inputs.language == 2) {
        language = QStringLiteral("zh");
    } else {
        qCDebug(lcUpgrade, "%s unknown language\r\n", name);
    }
    bool ok = !language.isEmpty();
    int buildNum = 0;
    if (ok) {
        // "1042" gives 1042, while "10a" or an empty text clears ok and ends the attempt.
        buildNum = inputs.buildNum.toInt(&ok, 10);
        if (!ok) qCWarning(lcUpgrade, "%s parse buildNum failed\r\n", name);
    }
    int clientType = -1;
    if (ok) {
        if (inputs.productId == QLatin1String("VLWIN001")) {
            clientType = 0;
        } else if (inputs.productId == QLatin1String("VLMAC001")) {
            clientType = 1;
        } else {
            qCDebug(lcUpgrade, "%s unknown productID\r\n", name);
            ok = false;
        }
    }
    if (ok) {
        // Not queued: the time-out answers with 1.
        if (!GetClientVersionService::getInstance()->requestClientVersion(clientType, language, buildNum, tag))
            qCWarning(lcUpgrade, "%s request not queued\r\n", name);
        return true;
    }
    // finish() must run on the UI thread, so the failure is posted there with the tag of its own
    // check.
    QMetaObject::invokeMethod(
        this, [this, tag] { finish(tag, 1); }, Qt::QueuedConnection);
    return false;
}

void vlClientUpgrade::requestServerTimeout() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcUpgrade) << "vlClientUpgrade::requestServerTimeout";
    finish(m_tag, 1);
}

void vlClientUpgrade::onResult(long res, const UpgradeData& data, quint64 tag) {
    VL_ASSERT_UI_THREAD();
    const char* name = "vlClientUpgrade::onResult";
    if (tag != m_tag || m_answered) {
        qCDebug(lcUpgrade, "%s a reply of an ended check is dropped\n", name);
        return;
    }
    int code = 4;
    // Negative values and those from 65536 up give code 1. A value such as 404 passes this test
    // and ends in the last branch with code 4.
    if (res < 0 || (res >> 16) != 0) {
        // The request itself failed: no usable answer.
        qCWarning(lcUpgrade, "%s get client version error = %ld.\n", name, res);
        code = 1;
    } else if (res == 0) {
        // Stored before finish() emits the code, so that receivers find the new version's data in
        // place.
        singletonReciver::getInstance()->setUpgradeData(data);
        const int upgrade = std::atoi(data.upgrade.toUtf8().constData());
        // "0" gives 2, "1" gives 3 and another number such as "5" gives 1.
        code = upgrade == 0 ? 2 : upgrade == 1 ? 3 : 1;
    } else if (res == 666) {
        qCDebug(lcUpgrade, "%s no new client version.\n", name);
        code = 4;
    } else if (res == 999) {
        qCWarning(lcUpgrade, "%s system error.\n", name);
        code = 1;
    } else {
        qCWarning(lcUpgrade, "%s get client version error = %ld.\n", name, res);
        code = 4;
    }
    finish(tag, code);
}

void vlClientUpgrade::finish(quint64 tag, int code) {
    VL_ASSERT_UI_THREAD();
    // Checked here as well, because the time-out and the posted failure do not pass through
    // onResult.
    if (tag != m_tag || m_answered) return;
    // Set before the signal: a receiver may call start() at once, and setting it afterwards would
    // mark that new check as answered.
    m_answered = true;
    m_timeout.stop();
    emit singletonReciver::getInstance()->sgl_upGradeResponse(code);
}
