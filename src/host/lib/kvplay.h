/* kvplay.h: the player embedded in another program, through a small C
 * interface to its control (the library libkvplay).
 *
 * A host creates a control, sets its properties (by name or by dispatch
 * number), connects an event sink if it wants the control's events, starts
 * the control and, when the call returns, reads the project's return value
 * from the property ReturnValue. The whole run of the project happens inside
 * kvplay_start. Every call is made on one thread, the host's; handlers run on
 * it, inside the calls that make them happen.
 *
 * Properties hold Booleans, 32-bit integers or texts (UTF-8 or the Western
 * 8-bit code page, as the project's texts). A Boolean is read as -1 (true)
 * or 0 (false) and any value other than 0 sets it true. The property table
 * is in docs/embedding.md.
 */
#ifndef KVPLAY_H
#define KVPLAY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kvplay_control kvplay_control;

/* Flags of kvplay_create. */
#define KVPLAY_HEADLESS 1u /* no window: the project runs on a virtual clock */

/* Answers of the property calls. */
#define KVPLAY_OK 0
#define KVPLAY_ERROR_ARGUMENT (-1)  /* a null control or value, or no such property */
#define KVPLAY_ERROR_TYPE (-2)      /* the property holds another type of value */
#define KVPLAY_ERROR_READ_ONLY (-3) /* the property cannot be set */
#define KVPLAY_ERROR_RANGE (-4)     /* the value is outside what the property takes */

/* The types of property values. */
#define KVPLAY_TYPE_BOOLEAN 1
#define KVPLAY_TYPE_INTEGER 2
#define KVPLAY_TYPE_TEXT 3

/* Answers of kvplay_start. */
#define KVPLAY_RAN 0             /* the project ran; ReturnValue holds its value */
#define KVPLAY_NO_FILE_NAME 1    /* KvqFileName is empty ("Error opening file" box) */
#define KVPLAY_BUSY 2            /* a download or a run is going on */
#define KVPLAY_DOWNLOAD_FAILED 3 /* the project could not be downloaded (its box said why) */
#define KVPLAY_NOT_PLAYED 4      /* nothing could play the project */
#define KVPLAY_NOT_OPENED                                          \
  5 /* the project could not be opened, or showed no page (its box \
       said why); ReturnValue is 0 */

/* The enumerations of the control's type library, with their values:
 * AxBorderStyle takes a TxActiveFormBorderStyle, PrintScale a TxPrintScale
 * and BiDiMode a TxBiDiMode; TxMouseButton names the mouse buttons. */
typedef enum TxActiveFormBorderStyle {
  afbNone = 0,
  afbSingle = 1,
  afbSunken = 2,
  afbRaised = 3
} TxActiveFormBorderStyle;
typedef enum TxPrintScale { poNone = 0, poProportional = 1, poPrintToFit = 2 } TxPrintScale;
typedef enum TxMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 } TxMouseButton;
typedef enum TxBiDiMode {
  bdLeftToRight = 0,
  bdRightToLeft = 1,
  bdRightToLeftNoAlign = 2,
  bdRightToLeftReadingOnly = 3
} TxBiDiMode;

/* The event sink: dispid is the event's dispatch number (1 OnActivate,
 * 2 OnClick, 3 OnCreate, 4 OnDblClick, 5 OnDestroy, 6 OnDeactivate,
 * 10 OnKeyPress, 15 OnPaint); key is set for OnKeyPress only, and the
 * handler may change the key (its low byte counts). */
typedef void (*kvplay_event_handler)(void* context, int dispid, int16_t* key);

/* A new control, with its player: in a window on the desktop, or headless
 * with KVPLAY_HEADLESS. NULL when no window can be opened (no display):
 * standard error says why. */
kvplay_control* kvplay_create(unsigned flags);
/* Frees the control (NULL is allowed). Not during kvplay_start. */
void kvplay_destroy(kvplay_control* control);

/* The properties, in declaration order: index 0 .. kvplay_property_count()-1.
 * Each out pointer may be NULL. Answers KVPLAY_OK or KVPLAY_ERROR_ARGUMENT. */
int kvplay_property_count(void);
int kvplay_property_at(int index, int* dispid, const char** name, int* type, int* read_only);
/* The dispatch number of the property with that name (letter case does not
 * matter); 0 when there is none (no property has 0). */
int kvplay_dispid(const char* name);

/* Booleans and integers. */
int kvplay_set_int(kvplay_control* control, int dispid, int32_t value);
int kvplay_get_int(const kvplay_control* control, int dispid, int32_t* value);
int kvplay_set_int_by_name(kvplay_control* control, const char* name, int32_t value);
int kvplay_get_int_by_name(const kvplay_control* control, const char* name, int32_t* value);

/* Texts. kvplay_get_text copies the text and a terminating zero into buffer
 * when size allows (buffer may be NULL with size 0) and answers the length
 * of the text without the zero, or an error (below 0). */
int kvplay_set_text(kvplay_control* control, int dispid, const char* value);
int kvplay_get_text(const kvplay_control* control, int dispid, char* buffer, size_t size);
int kvplay_set_text_by_name(kvplay_control* control, const char* name, const char* value);
int kvplay_get_text_by_name(const kvplay_control* control, const char* name, char* buffer,
                            size_t size);

/* The folder that a headless control writes a snapshot of each page into,
 * the first time a window shows it (window<windowID>-page<pageID>.png); it
 * is created with its parents when missing. A control writes no file that
 * its host did not name: without a folder (NULL or "") it takes no
 * snapshots. Answers KVPLAY_OK, or KVPLAY_ERROR_ARGUMENT for a NULL control,
 * a control with a window, or a folder that cannot be made (standard error
 * says why). */
int kvplay_set_snapshot_folder(kvplay_control* control, const char* folder);

/* Connects the event sink (a NULL handler disconnects it). */
int kvplay_connect_events(kvplay_control* control, kvplay_event_handler handler, void* context);

/* Sets Started to true: resolves the project's location, downloads it when
 * it is an http or https address, and runs it to its end. Answers one of
 * KVPLAY_RAN ... KVPLAY_NOT_OPENED (KVPLAY_ERROR_ARGUMENT for NULL). A
 * download that failed is also said on standard error, with the reason,
 * before its box shows. */
int kvplay_start(kvplay_control* control);

/* Shows the control's own form (its "kvl" button starts the project as
 * kvplay_start does, its "Close" button closes it) and returns when the form
 * has closed, or when a headless run has nothing left to do. Its events go to
 * the sink. With Visible set false the form is made but not shown, and the
 * call returns at once. Answers KVPLAY_OK (KVPLAY_ERROR_ARGUMENT for NULL). */
int kvplay_show(kvplay_control* control);

#ifdef __cplusplus
}
#endif

#endif /* KVPLAY_H */
