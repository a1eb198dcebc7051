// PresenterData: one participant of the attendee list - a copy of the record,
// the sort priority and the states the last signals reported. Its key is the
// user id in decimal.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "conference/confrecords.h"
#include "widgets/vllistviewdata.h"

class PresenterDataPrivate;

class PresenterData final : public VLListViewData {
public:
    // Priority bits; a larger priority sorts first.
    enum PriorityBit : qint64 {
        kLocalBit = 16,
        kHostBit = 8,
        kPresenterBit = 4,
        kAudioBit = 2,
        kAttendeeBit = 1,
    };

    PresenterData();
    // Holds a copy of info.
    explicit PresenterData(const RoomUserInfo& info);
    ~PresenterData() override;

    // The key of a participant's item: the user id in decimal.
    static QString keyOf(DWORD userId);

    QString key() const override;
    bool lessThan(VLListViewData* other) override;

    void setUserInfo(const RoomUserInfo& info);
    RoomUserInfo userInfo() const;
    DWORD userId() const;
    // Also keeps the sort form of the name, so sorting converts each name once.
    void setName(const QString& name);
    QString name() const;
    void setPriority(qint64 priority);
    qint64 priority() const;
    void addPriorityBits(qint64 bits);
    void clearPriorityBits(qint64 bits);
    void setAudioState(BYTE state);
    BYTE audioState() const;
    void setVideoState(BYTE state);
    BYTE videoState() const;
    void setDataState(BYTE state);
    BYTE dataState() const;

    // 16 local, 8 host, 4 presenter who is not host, 1 right 2.
    static int basePriority(DWORD userId, BYTE right, BYTE dataState);
    // Display-name order for equal priorities: Latin names (no readings)
    // before names with Chinese characters, each group by its pinyin bytes;
    // an empty name is never less.
    static bool nameLessThan(const QString& a, const QString& b);

private:
    std::unique_ptr<PresenterDataPrivate> d;
};
