/*
 * Reaches the speaker port with x86 port instructions where <sys/io.h> exists; elsewhere it builds
 * a silent version that reads 0 and ignores writes.
 */
#include "platform/SpeakerPort.h"

#include "seams/PortIo.h"

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define KORVANE_HAS_PORT_IO 1
#else
#define KORVANE_HAS_PORT_IO 0
#endif

// Access is asked for once; when refused, usable_ stays false and every later call does nothing.
SpeakerPort::SpeakerPort() {
#if KORVANE_HAS_PORT_IO
    // Granted only to a process with raw I/O rights; everyone else is silent.
    usable_ = ioperm(kSpeakerPort, 1, 1) == 0;
#endif
}

SpeakerPort::~SpeakerPort() {
#if KORVANE_HAS_PORT_IO
    if (usable_)
        ioperm(kSpeakerPort, 1, 0);
#endif
}

uint8_t SpeakerPort::Read() {
#if KORVANE_HAS_PORT_IO
    if (usable_)
        return inb(kSpeakerPort);
#endif
    return 0;
}

void SpeakerPort::Write(uint8_t value) {
#if KORVANE_HAS_PORT_IO
    if (usable_)
        outb(value, kSpeakerPort);
#else
    (void)value;
#endif
}
