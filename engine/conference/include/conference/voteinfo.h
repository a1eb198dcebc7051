// An in-meeting vote: its questions and options, the tally kept by the
// participant who started it, and its file form.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// One option of a vote item.
struct VoteOption {
    std::u16string Text;
    int Selected = 0;  // 1 when the local participant chose it
    int Count = 0;     // ballots that chose it
};

// One question of a vote.
struct VoteItem {
    int Type = 0;  // passed through unchanged
    std::u16string Content;
    std::vector<VoteOption> Options;
    // user id -> the option indexes that user chose for this item
    std::map<DWORD, std::list<int>> Answers;
};

// One answered item of a ballot.
struct VoteItemResult {
    int Item = -1;
    std::list<int> Sel;
};

class CVoteInfo {
public:
    using TickSource = DWORD (*)();

    CVoteInfo();
    CVoteInfo(const CVoteInfo& other) = default;
    CVoteInfo& operator=(const CVoteInfo& other) = default;
    virtual ~CVoteInfo();

    // ((tick + thread id) << 16) + a process-wide counter, which then grows.
    static DWORD GenerateVoteID();
    // The millisecond tick used for vote ids and remaining time; null
    // restores the system tick.
    static void SetTickSource(TickSource tick);

    void StartVote();
    void StopVote();
    int IsVoting() const;
    DWORD GetVoteRemainSecond() const;

    // Counts one ballot or abstention; a user is counted once per kind.
    void AddVoteResult(DWORD userId, int giveUp, const std::list<VoteItemResult>& ballot);
    // Marks the local participant's choices.
    void UpdateLocalResult(const std::list<VoteItemResult>& ballot);
    // Takes over another vote's tally, item by item up to the shorter list.
    void UpdateVoteResult(const CVoteInfo& other);

    DWORD GetVotedUserCount() const;
    DWORD GetGiveupUserCount() const;
    void SetVotedUserCount(DWORD count);
    void SetGiveupUserCount(DWORD count);

    void UpdateItem(int index, const VoteItem& item);
    int FindItem(const char16_t* content) const;
    int FindItem(int index, VoteItem& out) const;
    void DeleteItem(int index);

    int Load(const char16_t* path);
    int Save(const char16_t* path) const;

    DWORD Creator = 0;
    DWORD ID;
    std::u16string Name;
    std::u16string Desc;
    int Duration = 15;  // minutes
    int RememName = 0;
    std::vector<VoteItem> Items;
    int Voting = 0;
    DWORD StartTick = 0;
    DWORD VotedCount = 0;
    std::list<DWORD> VotedUsers;
    DWORD GiveupCount = 0;
    std::list<DWORD> GiveupUsers;

    static DWORD m_dwVoteIDBase;
};
