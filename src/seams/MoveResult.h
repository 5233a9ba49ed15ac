#pragma once
// How a move ends. The values are the System Controller's state codes, so a
// state read from the controller is a move result as it stands.

#include <cstdint>

enum class MoveResult : uint8_t {
    TargetReached = 0,
    StoppedByUser = 1,
    Contact = 2,
    Break = 3,
    HardLimit = 4,
    NotSafe = 5,
    LoadTooHigh = 7,
    LocalControl = 10,
    Moving = 11,  // never final
    Paused = 12,  // paused by the operator at the apparatus; never final
    // No controller state: the controller stopped answering and the exchange
    // was given up, so how the move ended is unknown.
    NoReply = 100,
};

// A result the move loop goes on from.
inline bool IsFinal(MoveResult result) {
    return result != MoveResult::Moving && result != MoveResult::Paused;
}
