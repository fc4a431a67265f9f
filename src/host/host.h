// Java host bridge: a Java application loads the system as a native library,
// starts runs with morvane.Compute.run_tesq(String, int), asks them to stop with
// morvane.Compute.stop_tesq() from any thread, and receives every console
// fragment through the static methods ResultLogAppend and ProgressLogAppend of
// its class morvane.Progress.
//
// The exported entry points are defined in bridge.cpp against the JDK's jni.h; the
// virtual machine finds them by name, so they are not declared here:
// - JNI_OnLoad(vm, reserved): resolves morvane/Progress and its two static methods
//   "(Ljava/lang/String;)V" and installs the host senders. JNI_VERSION_1_2, or -1
//   (no pending exception left) when the class or a method is missing, so that the
//   virtual machine refuses the library.
// - Java_morvane_Compute_run_1tesq(env, unused, project, verbosity): sets host mode,
//   the verbosity and a clear stop flag, runs the project and returns when the run
//   has ended, every project file closed. The outcome reaches the host only as the
//   run's final message. While another run is under way it changes nothing and
//   sends the caller an error line (two progress calls) instead.
// - Java_morvane_Compute_stop_1tesq(env, unused): asks the run under way to stop;
//   any thread, any time; without a run it has no effect on the next one.
// Every sender call makes one Java string, deletes its local reference afterwards,
// and clears an exception thrown by the callback (describing the first of a run on
// standard error), so that the run goes on.
//
// This header holds the text conversions that the bridge applies at the boundary,
// which need no virtual machine and are tested alone.
#pragma once

#include <cstddef>
#include <string>

// The longest output of to_modified_utf8 for `length` input bytes, without the
// terminating NUL: every byte may become a three-byte replacement character.
constexpr size_t modified_utf8_capacity(size_t length) { return 3 * length; }

// Copies the NUL-terminated `text` of `length` bytes into `out` as valid modified
// UTF-8, the only form the virtual machine's string constructor accepts safely:
// well-formed UTF-8 of one to three bytes (surrogate code points and the two-byte
// form of U+0000 included) is copied unchanged, a well-formed four-byte sequence
// becomes its surrogate pair of two three-byte sequences, and every other byte
// becomes U+FFFD. `out` must hold modified_utf8_capacity(length) + 1 bytes.
// Returns the length written; `out` is NUL-terminated.
size_t to_modified_utf8(const char* text, size_t length, char* out);

// Turns a string received from the virtual machine (modified UTF-8) into the
// bytes of a file name: a high surrogate followed by a low surrogate becomes the
// four-byte UTF-8 sequence of their code point, so a name outside the Basic
// Multilingual Plane names the file the Java side sees; everything else is kept.
// The result never holds a NUL. May throw std::bad_alloc.
std::string file_name_from_modified_utf8(const char* text);
