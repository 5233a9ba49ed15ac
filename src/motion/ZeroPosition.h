#pragma once
// Position 0 is where the faceplates touch (or, for the capstan testers, 500
// steps off the closed hard limit). These operations establish it: the run
// to faceplate contact with its slower and slower final approach, the move
// to the closed limit, the repeatable-contact measurement, and what the zero
// window's buttons do.

#include <QString>
#include <cstdint>
#include <optional>

#include "seams/MoveResult.h"

inline constexpr int32_t kNoGoodZero = -200000;
// The good-zero measurement gives up after this many rounds of three runs
// whose contacts did not agree, rather than keep the user in it for ever.
inline constexpr int kGoodZeroRounds = 10;
// Closing towards contact reports a user stop, break, hard limit or load;
// moving away stops and reports on every line.
inline constexpr uint8_t kContactReports = 0x6D;
inline constexpr uint8_t kMoveAwayMask = 0x5F;

// Where the good-zero measurement shows each contact position as it comes.
class ContactReadout {
public:
    virtual ~ContactReadout() = default;
    virtual void Clear() = 0;
    virtual void Add(int32_t position) = 0;
};

// Closes towards `target` until the faceplates touch; returns the move's
// result (Contact when the contact was found and confirmed).
MoveResult RunToFaceplateContact(int32_t target);
// Closes to the hard limit, calls that position -500 and moves to 0; false
// when the user gave up finding the limit.
bool MoveToClosedLimitAndZero();
// Contact runs until two of three agree, moving to `away` after each round;
// empty when the user stopped a run, a run ended without contact, or the
// contacts never agreed in kGoodZeroRounds rounds.
std::optional<int32_t> GetGoodZero(int32_t away, ContactReadout* readout);
// The agreed contact of three runs, or kNoGoodZero.
int32_t AgreedContact(int32_t p1, int32_t p2, int32_t p3);

// Makes `position` the motor position, in the program and in the drive.
void SetMotorPosition(int32_t position);

// The zero window's commands. Each returns true when the position is now
// synchronized with the program (Motor.ZeroValid set).
bool RunToZero();
bool SetPositionByUser();
void CheckZero();
// Asks for the groove depth; true when a new value was entered.
bool AskGrooveDepth();
// What the zero window's Cancel comes to.
enum class ZeroWindowExit {
    Leave,        // the position is synchronized
    TryAgain,     // not synchronized: the person stays to try again
    QuitProgram,  // not synchronized: the person chose to end the program
};
// Leaves when the position is synchronized; otherwise asks the person
// whether to try again or quit. Ending the program is the window's to do.
ZeroWindowExit AskToLeaveZeroWindow();
// The caption of the run button and the text beside it.
QString RunToZeroCaption();
QString RunToZeroDescription();
