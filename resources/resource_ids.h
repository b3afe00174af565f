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

#endif
