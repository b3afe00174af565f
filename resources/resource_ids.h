/* Resource and control ids shared by vnksfx.rc and the shell's code. The
   numbers are fixed: replacement texts and test drivers address dialogs and
   controls by them. */
#ifndef VNK_RESOURCE_IDS_H
#define VNK_RESOURCE_IDS_H

#define IDI_MODULE 100
#define IDB_SIDEBAR 101

/* STARTDLG */
#define IDC_START_DESTINATION 101
#define IDC_START_BROWSE 102
#define IDC_START_TEXT 103
#define IDC_START_PROGRESS 104
#define IDC_START_PICTURE 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_PICTURE 102

/* GETPASSWORD1 */
#define IDC_PASSWORD_EDIT 101
#define IDC_PASSWORD_FILE 102

/* ASKNEXTVOL */
#define IDC_NEXT_VOLUME_NAME 101
#define IDC_NEXT_VOLUME_BROWSE 102

/* REPLACEFILEDLG: the existing file, then the new one; the six answers */
#define IDC_REPLACE_NAME 101
#define IDC_REPLACE_OLD_ICON 102
#define IDC_REPLACE_NEW_ICON 103
#define IDC_REPLACE_OLD_SIZE 104
#define IDC_REPLACE_NEW_SIZE 105
#define IDC_REPLACE_OLD_DATE 106
#define IDC_REPLACE_NEW_DATE 107
#define IDC_REPLACE_YES 108
#define IDC_REPLACE_NO 109
#define IDC_REPLACE_RENAME 110
#define IDC_REPLACE_YES_TO_ALL 111
#define IDC_REPLACE_NO_TO_ALL 112
#define IDC_REPLACE_CANCEL 113

/* RENAMEDLG */
#define IDC_RENAME_OLD_NAME 101
#define IDC_RENAME_NEW_NAME 102

#endif
