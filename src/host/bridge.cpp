// The JNI entry points of the Java host bridge and the two senders that the
// message channels call in host mode.
//
// JNI_OnLoad resolves morvane.Progress and its two static callbacks once. The run
// method holds the one run of the process: the run globals, the open project files
// and the stored environment are process-wide, so a run entered while another is
// under way (from another thread) is refused before it touches any of them. Every
// callback comes on the thread that called the run method; the stop method only
// writes the atomic stop flag and may come from any thread at any time.
#include <jni.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "host/host.h"
#include "app/app.h"
#include "run/run.h"

namespace {

constexpr size_t kFragmentLimit = 1023;  // the longest fragment the channels send

jclass progress_class = nullptr;
jmethodID result_method = nullptr;
jmethodID progress_method = nullptr;

// The environment of the thread that runs the project; null between runs.
JNIEnv* run_environment = nullptr;
// True from the moment a run method claims the run until it has returned.
std::atomic<bool> run_claimed{false};
// Set once a callback exception of the current run has been described, so that a
// callback that fails on every fragment does not flood standard error.
bool exception_described = false;

// Hands `text` to the static method `method` of morvane.Progress on the thread of
// `env`. The string's local reference is deleted after the call; an exception
// thrown by the callback is cleared, and the first of a run is described on
// standard error, so the run goes on.
void send_fragment(JNIEnv* env, jmethodID method, const char* text, bool& described) {
  size_t length = strlen(text);
  char fixed[modified_utf8_capacity(kFragmentLimit) + 1];
  std::string grown;
  char* converted = fixed;
  if (length > kFragmentLimit) {
    try {
      grown.resize(modified_utf8_capacity(length) + 1);
    } catch (const std::bad_alloc&) {
      return;  // no room to convert a fragment this long; the files still hold it
    }
    converted = grown.data();
  }
  to_modified_utf8(text, length, converted);
  jstring string = env->NewStringUTF(converted);
  if (string == nullptr) {
    env->ExceptionClear();  // out of memory in the virtual machine: drop the fragment
    return;
  }
  env->CallStaticVoidMethod(progress_class, method, string);
  if (env->ExceptionCheck()) {
    if (!described) {
      described = true;
      env->ExceptionDescribe();
    }
    env->ExceptionClear();
  }
  env->DeleteLocalRef(string);
}

void send_result(const char* text) {
  if (run_environment != nullptr) {
    send_fragment(run_environment, result_method, text, exception_described);
  }
}

void send_progress(const char* text) {
  if (run_environment != nullptr) {
    send_fragment(run_environment, progress_method, text, exception_described);
  }
}

// A run request while another run is under way: an error line to this caller
// only, written without the message channels, whose globals belong to the run.
void refuse_run(JNIEnv* env) {
  bool described = false;
  send_fragment(env, progress_method, "\n!! ", described);
  send_fragment(env, progress_method,
                "A calculation is already running in this process; this run request is refused.",
                described);
}

// Runs the project named by `name` (modified UTF-8) with the globals already set.
void run_named_project(const char* name) {
  std::string file_name;
  try {
    file_name = file_name_from_modified_utf8(name);
  } catch (const std::bad_alloc&) {
    msg_error("Not enough memory to store the project name.");
    return;
  }
  (void)run_project(file_name.c_str());  // the host learns the outcome from the final message
}

void clear_pending(JNIEnv* env) {
  if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) return JNI_ERR;
  jclass local = env->FindClass("morvane/Progress");
  if (local == nullptr) {
    clear_pending(env);  // leave the refusal to the virtual machine's own error
    return JNI_ERR;
  }
  jclass global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (global == nullptr) {
    clear_pending(env);
    return JNI_ERR;
  }
  jmethodID result = env->GetStaticMethodID(global, "ResultLogAppend", "(Ljava/lang/String;)V");
  jmethodID progress = nullptr;
  if (result != nullptr) {
    progress = env->GetStaticMethodID(global, "ProgressLogAppend", "(Ljava/lang/String;)V");
  }
  if (result == nullptr || progress == nullptr) {
    clear_pending(env);
    env->DeleteGlobalRef(global);
    return JNI_ERR;
  }
  progress_class = global;
  result_method = result;
  progress_method = progress;
  host_result_sender = send_result;
  host_progress_sender = send_progress;
  return JNI_VERSION_1_2;
}

extern "C" JNIEXPORT void JNICALL Java_morvane_Compute_run_1tesq(JNIEnv* env, jobject /*unused*/,
                                                                 jstring project, jint level) {
  bool idle = false;
  if (!run_claimed.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
    refuse_run(env);
    return;
  }
  const char* name = project != nullptr ? env->GetStringUTFChars(project, nullptr) : nullptr;
  run_environment = env;
  exception_described = false;
  run_mode = RUN_MODE_HOST;
  stop_flag.store(STOP_RUN, std::memory_order_relaxed);
  verbosity = level;
  if (name != nullptr) {
    run_named_project(name);
    env->ReleaseStringUTFChars(project, name);
  } else {
    clear_pending(env);  // GetStringUTFChars ran out of memory
    msg_error("No project name was given.");
    help_usage();
  }
  run_environment = nullptr;
  run_claimed.store(false, std::memory_order_release);
}

extern "C" JNIEXPORT void JNICALL Java_morvane_Compute_stop_1tesq(JNIEnv* /*env*/,
                                                                  jobject /*unused*/) {
  stop_flag.store(STOP_REQUESTED, std::memory_order_relaxed);
}
